#pragma once
// The transfer windows' needs, answered by the client: lines go out over the server link, the
// dialogs and the "Always On Top" switch belong to the main window.
#include "transfer/transfer_needs.h"

class TClient;

class TTransferWiring : public ITransferNeeds {
public:
    explicit TTransferWiring(TClient& client) : m_client(client) {}

    void SendLine(const std::string& line) override;
    QString SaveFileDialog(const QString& fileName) override;
    TTransferAnswer AskYesNoCancel(const std::string& caption, const std::string& text) override;
    bool AskYesNo(const std::string& caption, const std::string& text) override;
    void SwitchOffAlwaysOnTop() override;
    void ShowServerLine(const std::string& text) override;

private:
    TClient& m_client;
};
