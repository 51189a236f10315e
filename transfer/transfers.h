#pragma once
// The boundary between the message handlers and the DCC windows. DccOffer and DccReply hold the
// fields of the last offer and the last resume or acceptance, as the handlers parsed them.
#include <cstdint>
#include <string>
#include <vector>

class TClient;

class TTransfers {
public:
    explicit TTransfers(TClient& client) : m_client(client) {}

    bool SendWindowExists() const { return m_sendWindow; }
    bool ReceiveWindowExists() const { return m_receiveWindow; }

    // Offer: file name, address (signed 32-bit decimal), port, size, sender's nick.
    std::vector<std::string> DccOffer;
    // Resume or acceptance: file name, port, position, sender's nick.
    std::vector<std::string> DccReply;
    int64_t DccResumePosition = 0;
    int64_t DccAcceptPosition = 0;

    void OpenReceiveWindow();
    void AcceptResume();
    void ResumeReceive();
    // Shows the send and receive windows that were hidden during a transfer.
    void RestoreTransferWindows();

    // Boundary bookkeeping for tests until the windows arrive.
    int OpenReceiveCalls = 0, AcceptResumeCalls = 0, ResumeReceiveCalls = 0;

protected:
    TClient& m_client;
    bool m_sendWindow = false;
    bool m_receiveWindow = false;
};
