/*
 * Builds the client's shared data, wiring objects and subsystems and joins them by reference.
 * Construction follows the member order in the class: settings, state, language and windows first,
 * then the wirings, then the subsystems, many of which take a wiring. A request from a subsystem
 * goes to its wiring, which finds the target through TClient's accessors at the moment of the
 * call.
 */
#include "app/client.h"

#include "app/config_wiring.h"
#include "app/display_wiring.h"
#include "app/host.h"
#include "app/input_wiring.h"
#include "app/notify_wiring.h"
#include "app/plugins_wiring.h"
#include "app/protocol_wiring.h"
#include "app/transfer_wiring.h"
#include "display/log_files.h"
#include "display/output_pipeline.h"
#include "display/window_manager.h"
#include "input/command_processor.h"
#include "notify/popup_manager.h"
#include "notify/sound_events.h"
#include "notify/window_modes.h"
#include "plugins/plugins.h"
#include "protocol/dispatcher.h"
#include "protocol/server_link.h"
#include "transfer/transfers.h"

// The subsystem pointers are still null while the wirings are built, so a wiring's constructor may
// use Settings(), State() or Windows() but must not reach Output(), Link() and the like.
TClient::TClient(IHost& host)
    : m_host(host), m_windows([&host] { return host.CreateOutputView(); }),
      m_protocolWiring(std::make_unique<TProtocolWiring>(*this)),
      m_displayWiring(std::make_unique<TDisplayWiring>(*this)),
      m_inputWiring(std::make_unique<TInputWiring>(*this)),
      m_transferWiring(std::make_unique<TTransferWiring>(*this)),
      m_notifyWiring(std::make_unique<TNotifyWiring>(*this)),
      m_pluginsWiring(std::make_unique<TPluginsWiring>(*this)),
      m_configWiring(std::make_unique<TConfigWiring>(*this)),
      m_output(std::make_unique<TOutputPipeline>(*m_displayWiring, m_settings, m_windows)),
      m_logs(std::make_unique<TLogFiles>(m_settings, m_windows)),
      m_dispatcher(
          std::make_unique<TDispatcher>(*m_protocolWiring, m_settings, m_state, m_windows, m_language)),
      m_link(std::make_unique<TServerLink>(*m_protocolWiring, m_settings, m_state, m_windows, m_language)),
      m_commands(std::make_unique<TCommandProcessor>(*m_inputWiring, m_settings, m_state, m_windows)),
      m_transfers(std::make_unique<TTransfers>(*m_transferWiring, m_settings, m_state, m_language)),
      m_sounds(std::make_unique<TSoundEvents>(*m_notifyWiring, m_settings)),
      m_plugins(std::make_unique<TPlugins>(*m_pluginsWiring, m_settings, m_state, m_windows, m_language)),
      m_windowManager(std::make_unique<TWindowManager>(*m_displayWiring, m_settings, m_windows, m_language)),
      m_popups(std::make_unique<TPopupManager>(m_settings)),
      m_windowModes(std::make_unique<TWindowModes>(*m_notifyWiring, m_settings)) {
    // The pointer leads into m_state, which is declared before m_windows and therefore outlives
    // it.
    m_windows.FollowCaseMapping(&m_state.CaseMapping);
}

// Defined here, where the wiring and subsystem types are complete, because unique_ptr needs that
// to delete them.
TClient::~TClient() = default;

const TInputContext& TClient::InputContext() const {
    return m_inputWiring->Context();
}

IOptionsNeeds& TClient::OptionsNeeds() {
    return *m_configWiring;
}

// Does nothing once a window exists, so a repeated call adds no second server window.
void TClient::CreateServerWindow() {
    if (m_windows.Count() == 0)
        WindowManager().CreateChatWindow(ServerWindowName());
}

// The leading :: reaches the free function, which this member's own name would otherwise hide.
std::string TClient::ServerWindowName() const {
    return ::ServerWindowName(m_settings);
}
