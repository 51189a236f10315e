#include "app/client.h"

#include "app/host.h"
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

TClient::TClient(IHost& host)
    : m_host(host), m_windows([&host] { return host.CreateOutputView(); }),
      m_output(std::make_unique<TOutputPipeline>(*this)), m_logs(std::make_unique<TLogFiles>(*this)),
      m_dispatcher(std::make_unique<TDispatcher>(*this)), m_link(std::make_unique<TServerLink>(*this)),
      m_commands(std::make_unique<TCommandProcessor>(*this)),
      m_transfers(std::make_unique<TTransfers>(m_transferWiring, m_settings, m_state, m_language)),
      m_sounds(std::make_unique<TSoundEvents>(*this)), m_plugins(std::make_unique<TPlugins>(*this)),
      m_windowManager(std::make_unique<TWindowManager>(*this)),
      m_popups(std::make_unique<TPopupManager>(*this)), m_windowModes(std::make_unique<TWindowModes>(*this)) {
}

TClient::~TClient() = default;

void TClient::CreateServerWindow() {
    if (m_windows.Count() == 0)
        WindowManager().CreateChatWindow(ServerWindowName());
}

std::string TClient::ServerWindowName() const {
    return ::ServerWindowName(m_settings);
}
