#pragma once
// The composition root of the logic: owns the settings, the connection state, the chat windows and
// one object per subsystem, and lets each reach the others. The Qt main window (app/ui) owns one
// TClient and mirrors it; tests build one over FakeHost.
#include "app/notify_wiring.h"
#include "app/plugins_wiring.h"
#include "app/transfer_wiring.h"
#include "config/language.h"
#include "config/settings.h"
#include "display/chat_windows.h"
#include "protocol/connection_state.h"

#include <QObject>
#include <memory>
#include <string>

class IHost;
class TDisplayWiring;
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
class TProtocolWiring;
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

    // Window state shared by the Parts.
    std::string ActiveWindowName;
    // The nickname or channel the last context menu was opened for.
    std::string MenuNick;
    // True only while a minimise asked for by Esc or the close button is under way.
    int PendingFocusIndex = 0;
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
    std::unique_ptr<TProtocolWiring> m_protocolWiring;

    std::unique_ptr<TDisplayWiring> m_displayWiring;
    std::unique_ptr<TOutputPipeline> m_output;
    std::unique_ptr<TLogFiles> m_logs;
    std::unique_ptr<TDispatcher> m_dispatcher;
    std::unique_ptr<TServerLink> m_link;
    std::unique_ptr<TInputWiring> m_inputWiring;
    std::unique_ptr<TCommandProcessor> m_commands;
    TTransferWiring m_transferWiring{*this};
    std::unique_ptr<TTransfers> m_transfers;
    TNotifyWiring m_notifyWiring{*this};
    std::unique_ptr<TSoundEvents> m_sounds;
    TPluginsWiring m_pluginsWiring{*this};
    std::unique_ptr<TPlugins> m_plugins;
    std::unique_ptr<TWindowManager> m_windowManager;
    std::unique_ptr<TPopupManager> m_popups;
    std::unique_ptr<TWindowModes> m_windowModes;
    std::unique_ptr<TConfigWiring> m_configWiring;
};
