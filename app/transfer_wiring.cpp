/*
 * Forwards what the transfer windows ask for to the client's server link, host and output
 * pipeline, keeping no state beyond the client reference. Questions go through the host's single
 * Ask call, whose answer is narrowed to what each caller can handle.
 */
#include "app/transfer_wiring.h"

#include "app/client.h"
#include "app/host.h"
#include "display/output_pipeline.h"
#include "protocol/server_link.h"

void TTransferWiring::SendLine(const std::string& line) {
    m_client.Link().WriteLine(line);
}

QString TTransferWiring::SaveFileDialog(const QString& fileName) {
    return m_client.Host().SaveFileDialog(fileName);
}

TTransferAnswer TTransferWiring::AskYesNoCancel(const std::string& caption, const std::string& text) {
    switch (m_client.Host().Ask(caption, text, TQuestionKind::YesNoCancel)) {
    case TAnswer::Yes:
        return TTransferAnswer::Yes;
    case TAnswer::No:
        return TTransferAnswer::No;
    // Whatever is neither Yes nor No, TAnswer::Ok included, counts as Cancel.
    default:
        return TTransferAnswer::Cancel;
    }
}

bool TTransferWiring::AskYesNo(const std::string& caption, const std::string& text) {
    return m_client.Host().Ask(caption, text, TQuestionKind::YesNo) == TAnswer::Yes;
}

void TTransferWiring::SwitchOffAlwaysOnTop() {
    m_client.Host().SwitchOffAlwaysOnTop();
}

void TTransferWiring::ShowServerLine(const std::string& text) {
    m_client.Output().ShowLine(m_client.ServerWindowName(), text);
}
