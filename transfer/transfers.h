#pragma once
// The boundary between the message handlers and the DCC windows, and the transfer state the status
// bar shares. DccOffer and DccReply hold the fields of the last offer and the last resume or
// acceptance, as the handlers parsed them. At most one transfer window, send or receive, exists.
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class ITransferNeeds;
struct TConnectionState;
class TLanguageTexts;
struct TSettings;
class TSendWindow;
class TReceiveWindow;

class TTransfers {
public:
    TTransfers(ITransferNeeds& needs, TSettings& settings, const TConnectionState& state,
               const TLanguageTexts& language);
    ~TTransfers();

    bool SendWindowExists() const { return m_send != nullptr; }
    bool ReceiveWindowExists() const { return m_receive != nullptr; }
    TSendWindow* SendWindow() { return m_send.get(); }
    TReceiveWindow* ReceiveWindow() { return m_receive.get(); }

    // Offer: file name, address (signed 32-bit decimal), port, size, sender's nick.
    std::vector<std::string> DccOffer;
    // Resume or acceptance: file name, port, position, sender's nick.
    std::vector<std::string> DccReply;
    int64_t DccResumePosition = 0;
    int64_t DccAcceptPosition = 0;

    // What the handlers call: a taken offer, a valid resume request, a valid acceptance.
    void OpenReceiveWindow();
    void AcceptResume();
    void ResumeReceive();

    // The menus and the toolbar. menuNick is the nickname a nickname menu was opened for, empty
    // from the Commands menu; fromNickOrToolbar restores a hidden transfer window first.
    void OpenSendWindow(const std::string& menuNick = {}, bool fromNickOrToolbar = false);
    // Shows a hidden send or receive window again.
    void RestoreTransferWindows();

    // Shared transfer state.
    bool DccWindowOpen() const { return m_send || m_receive; }
    bool SendWindowHidden = false;
    bool ReceiveWindowHidden = false;
    std::atomic<int> TransferPercent{0};
    std::string LastSendNick;
    QString LastSendFile;
    int64_t SendFileSize = 0; // measured when a file is chosen; kept with LastSendFile

    // The status label of the hidden transfer window, empty when none is hidden.
    std::string HiddenStatusText() const;
    bool TransferHidden() const { return SendWindowHidden || ReceiveWindowHidden; }

    // Hooks of the widget layer: called when a window model is created, and when the status bar
    // panel must be repainted.
    std::function<void(TSendWindow&)> SendViewFactory;
    std::function<void(TReceiveWindow&)> ReceiveViewFactory;
    std::function<void()> OnStatusBar;
    void RepaintStatusBar() {
        if (OnStatusBar)
            OnStatusBar();
    }

    // The interface list the send window offers (tests replace it).
    std::function<std::vector<std::string>()> LocalAddresses;
    // Time allowed to reach a sender.
    int ConnectTimeoutMs = 15000;

    // At exit: ends every transfer window as "Cancel" does, whatever it waits for.
    void EndAll();

    // Called by the windows when they close for good.
    void SendWindowClosed();
    void ReceiveWindowClosed();

    // Boundary bookkeeping, read by the handlers' tests.
    int OpenReceiveCalls = 0, AcceptResumeCalls = 0, ResumeReceiveCalls = 0;

protected:
    ITransferNeeds& m_needs;
    TSettings& m_settings;
    const TConnectionState& m_state;
    const TLanguageTexts& m_language;
    std::unique_ptr<TSendWindow> m_send;
    std::unique_ptr<TReceiveWindow> m_receive;
};
