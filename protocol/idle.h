#pragma once
// The idle step: runs when the user interface's event queue has run empty, at most every 100 ms
// (protocol/ui/connection_ui.cpp paces it). It does the automatic away and return, the status bar
// texts, the window title and the deferred focus of a private window, and gives the subsystems
// that need a periodic turn theirs.
#include "protocol/protocol_env.h"

#include <functional>
#include <string>

class TAway;

class TIdle {
public:
    TIdle(IProtocolNeeds& needs, TSettings& settings, TConnectionState& state, TChatWindows& windows,
          TLanguageTexts& language, TAway& away)
        : m_env(needs, settings, state, windows, language), m_away(away) {}

    void IdleStep();

    // The window title (and taskbar text) for the current state.
    std::string WindowTitle() const;

    // Turns of other subsystems, set by them; unset ones are skipped.
    std::function<void()> HoverReset;           // hand cursor back to the arrow
    std::function<void()> ReleaseOptionsHint;   // options dialog hint shown for a second
    std::function<bool()> OpacityShownRecently; // status panel 1 shows the opacity value

private:
    TProtocolEnv m_env;
    TAway& m_away;
    // What the step last wrote to the title and status panel 2 (empty: nothing yet).
    std::string m_shownTitle;
    std::string m_shownPanel2;
};
