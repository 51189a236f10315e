/*
 * Offers one file to another user over DCC and follows the transfer to its end. Send checks the
 * fields, starts m_server listening, then hands the offer, or the acceptance of a resume, to
 * m_needs. From there the server's callbacks drive the window: they start and stop the speed
 * timer, update Status and unlock the controls, and Changed tells the widget. BytesSent and
 * TransferPercent are shared with the server, while SendFileSize, DccResumePosition and DccReply
 * live in TTransfers and must be set before Send runs. Close reads BytesSent and CloseAllowed to
 * choose between staying, hiding and ending.
 */
#include "transfer/send_window.h"

#include "config/language.h"
#include "config/settings.h"
#include "text/text_codec.h"
#include "text/text_util.h"
#include "transfer/dcc_format.h"
#include "transfer/transfer_needs.h"
#include "transfer/transfers.h"

#include <QFileInfo>

#include <cmath>

namespace {
// Indexed by PacketIndex, so index 2 gives 2048-byte blocks; the packet list in the send form has
// to keep the same order.
constexpr int kPacketSizes[5] = {512, 1024, 2048, 4096, 8192};
}

TSendWindow::TSendWindow(ITransferNeeds& needs, TSettings& settings, const TLanguageTexts& language,
                         TTransfers& transfers)
    : m_needs(needs), m_settings(settings), m_language(language), m_transfers(transfers),
      m_server(BytesSent, transfers.TransferPercent) {
    m_speedTimer.setInterval(500);
    QObject::connect(&m_speedTimer, &QTimer::timeout, this, [this] { SpeedTick(); });

    // SendFileSize is kept in TTransfers beside this path, so the last file can be sent again
    // without passing through ChooseFile.
    File = transfers.LastSendFile;
    Port = std::to_string(settings.DefaultPort);
    PacketIndex = std::clamp(settings.PacketSize, 0, 4);
    Interfaces = transfers.LocalAddresses ? transfers.LocalAddresses() : std::vector<std::string>{};
    if (Interfaces.size() == 1) {
        InterfaceIndex = 0;
    } else if (!Interfaces.empty()) {
        // The first address is the fallback when LastInterface matches none of the list. An empty
        // list leaves InterfaceIndex at -1, which Send refuses.
        InterfaceIndex = 0;
        for (size_t i = 0; i < Interfaces.size(); ++i)
            if (SameText(Interfaces[i], settings.LastInterface)) {
                InterfaceIndex = static_cast<int>(i);
                break;
            }
    }

    m_server.OnConnected = [this] {
        m_speedTimer.start();
        ConnectedAt = QDateTime::currentDateTimeUtc();
    };
    m_server.OnProgress = [this] { ShowProgress(); };
    m_server.OnComplete = [this] {
        m_server.Stop();
        // Reads BytesSent, so it has to run before the counter is zeroed below; its status text is
        // then replaced by the completion text.
        ShowProgress();
        Status = Text(12, "Transfer complete");
        CloseAllowed = true;
        ControlsEnabled = true;
        BytesSent = 0;
        m_speedTimer.stop();
        m_transfers.RepaintStatusBar();
        Changed();
    };
    m_server.OnDisconnected = [this] { ResetSend(); };
    m_server.OnFileError = [this] { ResetSend(); };
    m_server.OnError = [this] {
        ResetSend();
        // ResetSend leaves Status alone and has already called Changed, so the error text needs
        // the second call below to be shown.
        Status = Text(13, "Transfer error!");
        m_transfers.RepaintStatusBar();
        Changed();
    };
}

TSendWindow::~TSendWindow() {
    // The widget's hooks are cleared first, so nothing that happens while the server stops can
    // call into the widget.
    DetachView();
    m_server.Stop();
}

std::string TSendWindow::Text(int index, const std::string& builtin) const {
    return m_language.Text("SendReceive", index, builtin);
}

void TSendWindow::ChooseFile(const QString& path) {
    File = path;
    QFileInfo info(path);
    int64_t size = info.exists() && info.isFile() && info.isReadable() ? info.size() : -1;
    // A file the offer cannot describe (2^31 bytes or more) is refused like one that cannot be read.
    if (size < 0 || size > 2147483647LL) {
        ResetSend();
        File.clear();
        ControlsEnabled = false;
    } else {
        m_transfers.SendFileSize = size;
    }
    Changed();
}

void TSendWindow::SelectInterface(int index) {
    if (index < 0 || index >= static_cast<int>(Interfaces.size()))
        return;
    InterfaceIndex = index;
    m_settings.LastInterface = Interfaces[static_cast<size_t>(index)];
}

void TSendWindow::SendClicked() {
    // A fresh press offers the file anew; only a resume request answers with an acceptance.
    m_transfers.DccResumePosition = 0;
    Send();
}

void TSendWindow::Send() {
    if (Trim(Nick).empty() || File.isEmpty())
        return;
    CloseAllowed = false;
    m_server.Stop();
    int port = 0;
    if (!TryStrToInt(Port, port) || port < 1 || port > 65535)
        return;
    if (InterfaceIndex < 0 || InterfaceIndex >= static_cast<int>(Interfaces.size()))
        return;
    const std::string address = Interfaces[static_cast<size_t>(InterfaceIndex)];
    const int64_t size = m_transfers.SendFileSize;
    const int64_t start = m_transfers.DccResumePosition;
    // A resume position equal to the size is still accepted: for 1000 bytes, 1000 passes and 1001
    // does not.
    if (start < 0 || start > size)
        return;
    TSendJob job{File, start, size, kPacketSizes[std::clamp(PacketIndex, 0, 4)]};
    // The count starts at the resume offset, so progress covers the whole file. It goes back to 0
    // when listening fails, because Close takes a nonzero count for a transfer under way.
    BytesSent = start;
    if (!m_server.Listen(address, port, job)) {
        BytesSent = 0;
        return;
    }
    m_transfers.TransferPercent = Percent(start, size);
    if (size > 0)
        Progress = m_transfers.TransferPercent;
    m_transfers.RepaintStatusBar();
    ControlsEnabled = false;
    BlockSize = job.BlockSize;

    const std::string nick = Trim(Nick);
    if (start != 0 && m_transfers.DccReply.size() >= 4) {
        const auto& reply = m_transfers.DccReply;
        // DccReply holds file name, port, position and nick in that order, while the acceptance
        // line takes the nick first.
        m_needs.SendLine(AcceptLine(reply[3], reply[0], reply[1], reply[2]));
    } else {
        const std::string name = OfferedFileName(FromQt(File));
        const std::string portText = std::to_string(port);
        // The server is already listening when these lines go out, so a receiver that connects at
        // once finds the port open.
        m_needs.SendLine(OfferNoticeLine(nick, name, address, portText, size));
        m_needs.SendLine(OfferLine(nick, name, AddressToNumber(address), portText, size));
    }
    Changed();
}

void TSendWindow::ShowProgress() {
    const int64_t sent = BytesSent;
    const int percent = m_transfers.TransferPercent;
    if (m_transfers.SendFileSize > 0)
        Progress = percent;
    Status = std::to_string(sent / 1024) + "K (" + std::to_string(percent) + "%) " +
             std::to_string(BytesPerSecond / 1024) + " " + Text(16, "KB/s");
    m_transfers.RepaintStatusBar();
    Changed();
}

void TSendWindow::ResetSend() {
    m_server.DropConnection();
    BytesSent = 0;
    ControlsEnabled = true;
    m_speedTimer.stop();
    BytesPerSecond = 0;
    Changed();
}

void TSendWindow::SpeedTick() {
    if (!ConnectedAt.isValid())
        return;
    const qint64 ms = ConnectedAt.msecsTo(QDateTime::currentDateTimeUtc());
    // The speed is an average since the connection, over whole seconds: 1048576 bytes in 10 s give
    // 104858 bytes per second. Below half a second s rounds to 0, and the previous value stays
    // instead of a division by zero.
    const qint64 s = std::llround(ms / 1000.0);
    if (s != 0)
        BytesPerSecond = std::llround(static_cast<double>(BytesSent.load()) / static_cast<double>(s));
}

void TSendWindow::Close(bool cancel) {
    if (cancel)
        CloseAllowed = true;
    // Without cancel there are three outcomes: nothing sent and closing not allowed leaves the
    // window open, a transfer under way hides it, and a completed one, which set CloseAllowed,
    // closes it for good.
    if (BytesSent == 0 && !CloseAllowed)
        return;
    if (!CloseAllowed) {
        m_transfers.SendWindowHidden = true;
        if (OnVisible)
            OnVisible(false);
        m_transfers.RepaintStatusBar();
        return;
    }
    m_transfers.SendWindowHidden = false;
    m_settings.DefaultPort = StrToIntDef(Trim(Port), 1717);
    m_settings.PacketSize = std::clamp(PacketIndex, 0, 4);
    m_transfers.LastSendFile = File;
    m_transfers.LastSendNick = Nick;
    ResetSend();
    m_server.Stop();
    m_transfers.SendWindowClosed(); // frees this window
}
