#include "transfer/receive_window.h"

#include "config/home_dir.h"
#include "config/language.h"
#include "config/settings.h"
#include "text/text_codec.h"
#include "text/text_util.h"
#include "transfer/dcc_reader.h"
#include "transfer/transfer_needs.h"
#include "transfer/transfers.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cmath>
#include <sys/socket.h>
#include <unistd.h>

TReceiveWindow::TReceiveWindow(ITransferNeeds& needs, const TSettings& settings,
                               const TLanguageTexts& language, TTransfers& transfers,
                               const TDccOfferFields& offer)
    : m_needs(needs), m_settings(settings), m_language(language), m_transfers(transfers), m_offer(offer) {
    m_speedTimer.setInterval(500);
    QObject::connect(&m_speedTimer, &QTimer::timeout, this, [this] { SpeedTick(); });
    m_speedTimer.start();
    OpenedAt = QDateTime::currentDateTimeUtc();
    OfferedSize = offer.Size;
}

TReceiveWindow::~TReceiveWindow() {
    DetachView();
    StopReceive();
}

std::string TReceiveWindow::Text(int index, const std::string& builtin) const {
    return m_language.Text("SendReceive", index, builtin);
}

bool TReceiveWindow::Begin() {
    const std::string name = ReceivedFileName(m_offer.File);
    if (name.empty())
        return false;
    const QString qname = ToQt(name);
    if (m_settings.AutoGet) {
        // Only ever the home directory: the name has no directory part left. Unasked, a peer must
        // not create or extend the client's own files there (an appended settings section would
        // be read at the next start).
        if (IsClientFileName(name, FromQt(QFileInfo(QCoreApplication::applicationFilePath()).fileName())))
            return false;
        ReceivePath = HomeDirectory() + "/" + qname;
        QFileInfo info(ReceivePath);
        if (info.exists() && !info.isFile())
            return false;
        const int64_t local = info.exists() ? info.size() : 0;
        if (local == 0)
            StartReceive();
        else if (local < m_offer.Size)
            RequestResume(name, local);
        else
            return false;
        return true;
    }
    ReceivePath = m_needs.SaveFileDialog(qname);
    if (ReceivePath.isEmpty())
        return false;
    QFileInfo info(ReceivePath);
    if (info.exists() && !info.isFile())
        return false;
    const int64_t local = info.exists() ? info.size() : 0;
    if (local == 0) {
        StartReceive();
    } else if (local < m_offer.Size) {
        const TTransferAnswer answer =
            m_needs.AskYesNoCancel("Quorvel", Text(14, "Resume transfer (YES) or overwrite file (NO)?"));
        if (answer == TTransferAnswer::Yes)
            RequestResume(FromQt(info.fileName()), local);
        else if (answer == TTransferAnswer::No)
            StartReceive();
        else
            return false;
    } else {
        if (!m_needs.AskYesNo("Quorvel", Text(15, "Overwrite this file?")))
            return false;
        StartReceive();
    }
    return true;
}

void TReceiveWindow::RequestResume(const std::string& name, int64_t localSize) {
    WaitingForAccept = true;
    RequestedPosition = localSize;
    m_needs.SendLine(ResumeLine(m_offer.Nick, name, std::to_string(m_offer.Port), localSize));
    Changed();
}

void TReceiveWindow::FillLabels() {
    FileLabel = Text(2, "File:") + " " + ShortenText(FromQt(ReceivePath), 50);
    SenderLabel = Text(9, "Sender:") + " " + m_offer.Nick + " (" + NumberToAddress(m_offer.Address) + ")";
    OfferedSize = m_offer.Size;
    SizeLabel = Text(10, "Size:") + " " + std::to_string(m_offer.Size) + " " + Text(11, "bytes");
}

bool TReceiveWindow::Connect() {
    m_fd = ConnectWithTimeout(NumberToAddress(m_offer.Address), m_offer.Port, m_transfers.ConnectTimeoutMs);
    // A sender that cannot be reached ends the attempt here, before the file is touched; the
    // server connection is not affected.
    return m_fd >= 0;
}

void TReceiveWindow::StartReceive() {
    WaitingForAccept = false;
    BytesReceived = 0;
    FillLabels();
    Changed();
    if (!Connect())
        return;
    m_file.setFileName(ReceivePath);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        StopReceive();
        Changed();
        return;
    }
    StartReader();
    Changed();
}

void TReceiveWindow::ResumeReceive(int64_t position, const std::string& nick, int port) {
    if (!WaitingForAccept || m_fd >= 0)
        return;
    // Only the sender of the offer, for its port, and never past what is on disk (that would leave
    // a hole) or past the offer.
    if (!SameText(Trim(nick), m_offer.Nick) || port != m_offer.Port)
        return;
    const int64_t local = QFileInfo(ReceivePath).size();
    if (position < 0 || position > local || position > m_offer.Size)
        return;
    WaitingForAccept = false;
    BytesReceived = position;
    FillLabels();
    Changed();
    if (!Connect()) {
        BytesReceived = 0;
        return;
    }
    m_file.setFileName(ReceivePath);
    if (!m_file.open(QIODevice::ReadWrite | QIODevice::Unbuffered) || !m_file.seek(position)) {
        StopReceive();
        Changed();
        return;
    }
    StartReader();
    Changed();
}

void TReceiveWindow::ReceiveChunk(const QByteArray& data) {
    if (!m_file.isOpen())
        return;
    // Whatever comes beyond the offered size is not written: the file ends at the size.
    const int64_t room = std::max<int64_t>(0, OfferedSize - BytesReceived);
    const int64_t take = std::min<int64_t>(room, data.size());
    if (take > 0 && m_file.write(data.constData(), take) != take) {
        StopReceive();
        Changed();
        return;
    }
    BytesReceived += take;
    ShowReceived();
    const std::string ack = EncodeAck(static_cast<uint32_t>(BytesReceived));
    // A peer that does not read its acknowledgements must not block the window.
    if (m_fd >= 0)
        ::send(m_fd, ack.data(), ack.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (FinishIfComplete())
        return;
    Changed();
}

void TReceiveWindow::StartReader() {
    m_reader = std::make_unique<TDccReader>(
        m_fd, this, [this](const QByteArray& data) { ReceiveChunk(data); }, [this] { PeerGone(); });
    // Writing and acknowledging on the reader thread keeps the main thread out of each block's
    // round trip; the file is written there only while the thread runs.
    m_reader->WriteInto(m_file.handle(), BytesReceived, OfferedSize,
                        [this](int64_t received, bool failed) { ReceivedUpTo(received, failed); });
    m_reader->start(QThread::LowPriority);
}

void TReceiveWindow::ReceivedUpTo(int64_t received, bool failed) {
    if (!m_file.isOpen())
        return;
    if (failed) {
        StopReceive();
        Changed();
        return;
    }
    BytesReceived = received;
    ShowReceived();
    if (FinishIfComplete())
        return;
    Changed();
}

void TReceiveWindow::ShowReceived() {
    const int percent = Percent(BytesReceived, OfferedSize);
    m_transfers.TransferPercent = percent;
    if (OfferedSize > 0)
        Progress = percent;
    m_transfers.RepaintStatusBar();
    Status = std::to_string(BytesReceived / 1024) + "K (" + std::to_string(percent) + "%) " +
             std::to_string(BytesPerSecond / 1024) + " " + Text(16, "KB/s");
}

// True when the size is reached: the transfer is stopped and the window may have freed itself.
bool TReceiveWindow::FinishIfComplete() {
    if (BytesReceived < OfferedSize)
        return false;
    StopReceive();
    Status = Text(12, "Transfer complete");
    CloseAllowed = true;
    m_transfers.RepaintStatusBar();
    Changed();
    if (m_settings.AutoGet)
        Close(false); // frees this window
    return true;
}

// The sender closed the connection: what arrived stays on disk, the window stays until closed.
void TReceiveWindow::PeerGone() {
    if (m_reader) {
        m_reader->Terminate();
        m_reader->wait();
        m_reader.reset();
    }
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    m_file.close();
    m_speedTimer.stop();
    Changed();
}

void TReceiveWindow::StopReceive() {
    if (m_fd >= 0)
        ::shutdown(m_fd, SHUT_RDWR);
    if (m_reader) {
        m_reader->Terminate();
        m_reader->wait();
        m_reader.reset();
    }
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    m_file.close();
    BytesReceived = 0;
    m_speedTimer.stop();
    BytesPerSecond = 0;
    Status.clear();
}

void TReceiveWindow::SpeedTick() {
    const qint64 ms = OpenedAt.msecsTo(QDateTime::currentDateTimeUtc());
    const qint64 s = std::llround(ms / 1000.0);
    if (s != 0)
        BytesPerSecond = std::llround(static_cast<double>(BytesReceived) / static_cast<double>(s));
}

void TReceiveWindow::Close(bool cancel) {
    if (cancel)
        CloseAllowed = true;
    if (BytesReceived == 0 && !CloseAllowed)
        return;
    if (!CloseAllowed) {
        m_transfers.ReceiveWindowHidden = true;
        if (OnVisible)
            OnVisible(false);
        m_transfers.RepaintStatusBar();
        return;
    }
    m_transfers.ReceiveWindowHidden = false;
    StopReceive();
    m_transfers.ReceiveWindowClosed(); // frees this window
}
