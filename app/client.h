#pragma once
// The composition root of the logic: owns the settings, the connection state, the chat windows and
// one object per subsystem. No subsystem knows another: each asks its own needs interface, which
// the wiring objects below implement by forwarding to the others. The Qt main window (app/ui) owns
// one TClient and mirrors it; tests build one over FakeHost.
#include "config/language.h"
#include "config/settings.h"
#include "display/chat_windows.h"
#include "protocol/connection_state.h"

#include <QObject>
#include <memory>
#include <string>

class IHost;
class TProtocolWiring;
class TDisplayWiring;
class TNotifyWiring;
class TPluginsWiring;
class TTransferWiring;
class TOutputPipeline;
class TLogFiles;
class TDispatcher;
class TServerLink;
class TCommandProcessor;
class TInputWiring;
struct TInputContext;
class TTransfers;
class TSoundEvents;
class TPlugins;
class TWindowManager;
class TPopupManager;
class TWindowModes;
class IOptionsNeeds;
class TConfigWiring;

class TClient : public QObject {
    Q_OBJECT
public:
    explicit TClient(IHost& host);
    ~TClient() override;

    IHost& Host() { return m_host; }
    TSettings& Settings() { return m_settings; }
    TConnectionState& State() { return m_state; }
    TChatWindows& Windows() { return m_windows; }
    TLanguageTexts& Language() { return m_language; }

    TOutputPipeline& Output() { return *m_output; }
    TLogFiles& Logs() { return *m_logs; }
    TDispatcher& Dispatcher() { return *m_dispatcher; }
    TServerLink& Link() { return *m_link; }
    TCommandProcessor& Commands() { return *m_commands; }
    const TInputContext& InputContext() const;
    TTransfers& Transfers() { return *m_transfers; }
    TSoundEvents& Sounds() { return *m_sounds; }
    TPlugins& Plugins() { return *m_plugins; }
    TWindowManager& WindowManager() { return *m_windowManager; }
    TPopupManager& Popups() { return *m_popups; }
    TWindowModes& WindowModes() { return *m_windowModes; }
    IOptionsNeeds& OptionsNeeds();

    // Window state several subsystems share, reached through their needs interfaces.
    // The conversation plain typed text goes to.
    std::string ActiveWindowName;
    // The nickname or channel the last context menu was opened for.
    std::string MenuNick;
    // A private window to focus once the input line is empty; 0 when none.
    int PendingFocusIndex = 0;
    // When the mouse started a selection in an output view, -1 while none is under way.
    qint64 SelectingSince = -1;

    // Creates the server window named after the active server entry.
    void CreateServerWindow();
    std::string ServerWindowName() const;
    // The language lookup every user-visible text goes through.
    std::string Text(const std::string& section, int index, const std::string& builtin) const {
        return m_language.Text(section, index, builtin);
    }

private:
    IHost& m_host;
    TSettings m_settings;
    TConnectionState m_state;
    TLanguageTexts m_language;
    TChatWindows m_windows;

    // What each subsystem asks of the others; built before the subsystems, which keep references.
    std::unique_ptr<TProtocolWiring> m_protocolWiring;
    std::unique_ptr<TDisplayWiring> m_displayWiring;
    std::unique_ptr<TInputWiring> m_inputWiring;
    std::unique_ptr<TTransferWiring> m_transferWiring;
    std::unique_ptr<TNotifyWiring> m_notifyWiring;
    std::unique_ptr<TPluginsWiring> m_pluginsWiring;
    std::unique_ptr<TConfigWiring> m_configWiring;

    std::unique_ptr<TOutputPipeline> m_output;
    std::unique_ptr<TLogFiles> m_logs;
    std::unique_ptr<TDispatcher> m_dispatcher;
    std::unique_ptr<TServerLink> m_link;
    std::unique_ptr<TCommandProcessor> m_commands;
    std::unique_ptr<TTransfers> m_transfers;
    std::unique_ptr<TSoundEvents> m_sounds;
    std::unique_ptr<TPlugins> m_plugins;
    std::unique_ptr<TWindowManager> m_windowManager;
    std::unique_ptr<TPopupManager> m_popups;
    std::unique_ptr<TWindowModes> m_windowModes;
};
