#include "transfer/transfers.h"

#include "config/settings.h"
#include "protocol/connection_state.h"
#include "text/text_util.h"
#include "transfer/dcc_format.h"
#include "transfer/local_addresses.h"
#include "transfer/receive_window.h"
#include "transfer/send_window.h"
#include "transfer/transfer_needs.h"

TTransfers::TTransfers(ITransferNeeds& needs, TSettings& settings, const TConnectionState& state,
                       const TLanguageTexts& language)
    : m_needs(needs), m_settings(settings), m_state(state), m_language(language) {
    LocalAddresses = GetLocalAddresses;
}

TTransfers::~TTransfers() {
    m_send.reset();
    m_receive.reset();
}

void TTransfers::OpenSendWindow(const std::string& menuNick, bool fromNickOrToolbar) {
    if (fromNickOrToolbar)
        RestoreTransferWindows();
    if (DccWindowOpen() || !m_state.Connected)
        return;
    DccResumePosition = 0;
    m_send = std::make_unique<TSendWindow>(m_needs, m_settings, m_language, *this);
    m_send->Nick = fromNickOrToolbar && !menuNick.empty() ? menuNick : LastSendNick;
    if (SendViewFactory)
        SendViewFactory(*m_send);
    if (m_send->OnVisible)
        m_send->OnVisible(true);
}

void TTransfers::OpenReceiveWindow() {
    ++OpenReceiveCalls;
    if (DccWindowOpen() || !m_state.Connected)
        return;
    auto offer = CheckOffer(DccOffer);
    if (!offer)
        return;
    if (m_settings.AlwaysOnTop)
        m_needs.SwitchOffAlwaysOnTop();
    m_receive = std::make_unique<TReceiveWindow>(m_needs, m_settings, m_language, *this, *offer);
    // The save dialog and its questions come first; the window opens filled in, once a file is
    // chosen.
    if (!m_receive->Choose()) {
        m_receive.reset();
        return;
    }
    if (ReceiveViewFactory)
        ReceiveViewFactory(*m_receive);
    if (m_receive->OnVisible)
        m_receive->OnVisible(true);
    m_receive->Start();
}

void TTransfers::AcceptResume() {
    ++AcceptResumeCalls;
    if (!m_send)
        return;
    auto reply = CheckReply(DccReply);
    if (!reply)
        return;
    // Only the nickname the file is offered to, for the port it is offered on, and never past the
    // end of the file (the sender would seek past it and wait for nothing).
    int port = 0;
    if (!SameText(Trim(reply->Nick), Trim(m_send->Nick)) || !TryStrToInt(Trim(m_send->Port), port) ||
        port != reply->Port || reply->Position > SendFileSize || m_send->File.isEmpty())
        return;
    DccResumePosition = reply->Position;
    m_send->ResetSend();
    m_send->Send();
}

void TTransfers::ResumeReceive() {
    ++ResumeReceiveCalls;
    if (!m_receive)
        return;
    auto reply = CheckReply(DccReply);
    if (!reply)
        return;
    m_receive->ResumeReceive(DccAcceptPosition, reply->Nick, reply->Port);
}

void TTransfers::RestoreTransferWindows() {
    if (SendWindowHidden && m_send) {
        SendWindowHidden = false;
        if (m_send->OnVisible)
            m_send->OnVisible(true);
        RepaintStatusBar();
    }
    if (ReceiveWindowHidden && m_receive) {
        ReceiveWindowHidden = false;
        if (m_receive->OnVisible)
            m_receive->OnVisible(true);
        RepaintStatusBar();
    }
}

std::string TTransfers::HiddenStatusText() const {
    if (SendWindowHidden && m_send)
        return m_send->Status;
    if (ReceiveWindowHidden && m_receive)
        return m_receive->Status;
    return {};
}

void TTransfers::EndAll() {
    SendWindowHidden = ReceiveWindowHidden = false;
    if (m_send)
        m_send->Close(true);
    if (m_receive)
        m_receive->Close(true);
}

// The window object may be in the middle of one of its own calls: it is freed once control is
// back in the event loop.
void TTransfers::SendWindowClosed() {
    if (!m_send)
        return;
    m_send->DetachView();
    m_send.release()->deleteLater();
    RepaintStatusBar();
}

void TTransfers::ReceiveWindowClosed() {
    if (!m_receive)
        return;
    m_receive->DetachView();
    m_receive.release()->deleteLater();
    RepaintStatusBar();
}
