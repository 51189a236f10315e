/*
 * Lets plugins show and send lines through the output pipeline and learn whether a transfer window
 * is open.
 */
#include "app/plugins_wiring.h"

#include "app/client.h"
#include "display/output_pipeline.h"
#include "transfer/transfers.h"

void TPluginsWiring::ShowLine(const std::string& window, const std::string& text) {
    m_client.Output().ShowLine(window, text);
}

void TPluginsWiring::SendLine(IOutputView& view, const std::string& line) {
    m_client.Output().SendLine(view, line);
}

// One open window of either kind is enough; the receive side is asked only when no send window
// exists.
bool TPluginsWiring::DccWindowOpen() {
    auto& transfers = m_client.Transfers();
    return transfers.SendWindowExists() || transfers.ReceiveWindowExists();
}
