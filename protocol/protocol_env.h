#pragma once
// The surroundings every protocol class works in: what it asks of the rest of the client, and the
// state it shares with it. Holds references only; the owner of the state outlives it.
#include "config/language.h"
#include "config/settings.h"
#include "display/chat_windows.h"
#include "protocol/connection_state.h"
#include "protocol/protocol_needs.h"

#include <string>

class TProtocolEnv {
public:
    TProtocolEnv(IProtocolNeeds& needs, TSettings& settings, TConnectionState& state, TChatWindows& windows,
                 TLanguageTexts& language)
        : m_needs(needs), m_settings(settings), m_state(state), m_windows(windows), m_language(language) {}

    IProtocolNeeds& Needs() const { return m_needs; }
    TSettings& Settings() const { return m_settings; }
    TConnectionState& State() const { return m_state; }
    TChatWindows& Windows() const { return m_windows; }
    TLanguageTexts& Language() const { return m_language; }

    std::string ServerWindowName() const { return ::ServerWindowName(m_settings); }
    std::string ActiveWindowName() const { return m_needs.ActiveWindowName(); }
    void SetActiveWindowName(const std::string& name) const { m_needs.SetActiveWindowName(name); }
    // The language lookup every user-visible text goes through.
    std::string Text(const std::string& section, int index, const std::string& builtin) const {
        return m_language.Text(section, index, builtin);
    }

private:
    IProtocolNeeds& m_needs;
    TSettings& m_settings;
    TConnectionState& m_state;
    TChatWindows& m_windows;
    TLanguageTexts& m_language;
};
