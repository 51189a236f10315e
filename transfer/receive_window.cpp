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

namespace {

// "%1 sent %2" with ("bob", "a.zip") -> "bob sent a.zip", in one pass: a value holding "%2" stays.
std::string FillIn(const std::string& pattern, const std::vector<std::string>& values) {
    std::string out;
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '9') {
            const size_t n = static_cast<size_t>(pattern[i + 1] - '1');
            if (n < values.size()) {
                out += values[n];
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

} // namespace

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

bool TReceiveWindow::Choose() {
    const std::string name = ReceivedFileName(m_offer.File);
    if (name.empty()) {
        ReportFailure(Text(28, "the name stands for a directory"));
        return false;
    }
    const QString qname = ToQt(name);
    if (m_settings.AutoGet) {
        // Only ever the home directory: the name has no directory part left. Unasked, a peer must
        // not create or extend the client's own files there (an appended settings section would
        // be read at the next start).
        if (IsClientFileName(name, FromQt(QFileInfo(QCoreApplication::applicationFilePath()).fileName()))) {
            ReportFailure(Text(26, "the name is not taken without asking"));
            return false;
        }
        // Nobody was asked, so nothing that exists is resumed or overwritten: an existing name
        // gets a free one beside it ("a (1).zip"), created new when the data begins.
        ReceivePath = FreeFileName(HomeDirectory(), qname);
        if (ReceivePath.isEmpty()) {
            ReportFailure(Text(27, "no free file name"));
            return false;
        }
        m_mustCreate = true;
        m_next = TNext::Receive;
        FillLabels();
        return true;
    }
    ReceivePath = m_needs.SaveFileDialog(qname);
    if (ReceivePath.isEmpty())
        return false;
    QFileInfo info(ReceivePath);
    if (info.exists() && !info.isFile())
        return false;
    const int64_t local = info.exists() ? info.size() : 0;
    m_next = TNext::Receive;
    if (local > 0 && local < m_offer.Size) {
        const TTransferAnswer answer =
            m_needs.AskYesNoCancel("Quorvel", Text(14, "Resume transfer (YES) or overwrite file (NO)?"));
        if (answer == TTransferAnswer::Yes) {
            m_next = TNext::Resume;
            m_resumeName = FromQt(info.fileName());
            m_resumeFrom = local;
        } else if (answer != TTransferAnswer::No) {
            return false;
        }
    } else if (local > 0) {
        if (!m_needs.AskYesNo("Quorvel", Text(15, "Overwrite this file?")))
            return false;
    }
    FillLabels();
    return true;
}

void TReceiveWindow::Start() {
    const TNext next = m_next;
    m_next = TNext::None;
    if (next == TNext::Resume)
        RequestResume(m_resumeName, m_resumeFrom);
    else if (next == TNext::Receive)
        StartReceive();
}

void TReceiveWindow::Report(const std::string& line) {
    m_needs.ShowServerLine(line);
}

void TReceiveWindow::ReportFailure(const std::string& reason) {
    if (m_reported)
        return;
    m_reported = true;
    Report(FillIn(Text(22, "DCC receive of '%1' from %2 failed: %3"), {FileShown(), m_offer.Nick, reason}));
}

std::string TReceiveWindow::FileShown() const {
    return ReceivePath.isEmpty() ? m_offer.File : FromQt(ReceivePath);
}

QString FreeFileName(const QString& directory, const QString& name) {
    const QString first = directory + "/" + name;
    if (!QFileInfo::exists(first) && !QFileInfo(first).isSymLink())
        return first;
    // "a.tar.gz" -> "a.tar (1).gz"; a name without a dot, or with only a leading one, gets the
    // number at its end.
    const int dot = name.lastIndexOf('.');
    const QString stem = dot > 0 ? name.left(dot) : name;
    const QString suffix = dot > 0 ? name.mid(dot) : QString();
    for (int n = 1; n <= 999; ++n) {
        const QString candidate = directory + "/" + stem + " (" + QString::number(n) + ")" + suffix;
        if (!QFileInfo::exists(candidate) && !QFileInfo(candidate).isSymLink())
            return candidate;
    }
    return {};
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
    if (!Connect()) {
        ReportFailure(Text(23, "the sender cannot be reached"));
        return;
    }
    m_file.setFileName(ReceivePath);
    const QIODevice::OpenMode how =
        m_mustCreate ? QIODevice::WriteOnly | QIODevice::NewOnly : QIODevice::WriteOnly | QIODevice::Truncate;
    if (!m_file.open(how | QIODevice::Unbuffered)) {
        ReportFailure(Text(24, "the file cannot be written"));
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
    // Exactly the position asked for: another one would write the peer's bytes over what is on
    // disk (0) or leave a hole.
    const int64_t local = QFileInfo(ReceivePath).size();
    if (position != RequestedPosition || position > local || position > m_offer.Size)
        return;
    WaitingForAccept = false;
    BytesReceived = position;
    FillLabels();
    Changed();
    if (!Connect()) {
        BytesReceived = 0;
        ReportFailure(Text(23, "the sender cannot be reached"));
        return;
    }
    m_file.setFileName(ReceivePath);
    if (!m_file.open(QIODevice::ReadWrite | QIODevice::Unbuffered) || !m_file.seek(position)) {
        ReportFailure(Text(24, "the file cannot be written"));
        StopReceive();
        Changed();
        return;
    }
    StartReader();
    Changed();
}

void TReceiveWindow::StartReader() {
    // Writing and acknowledging on the reader thread keeps the main thread out of each block's
    // round trip; the file is written there only while the thread runs.
    m_reader = std::make_unique<TDccReader>(
        m_fd, m_file.handle(), BytesReceived, OfferedSize, this,
        [this](int64_t received, bool failed) { ReceivedUpTo(received, failed); }, [this] { PeerGone(); });
    m_reader->start(QThread::LowPriority);
}

void TReceiveWindow::ReceivedUpTo(int64_t received, bool failed) {
    if (!m_file.isOpen())
        return;
    if (failed) {
        ReportFailure(Text(24, "the file cannot be written"));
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
    m_reported = true;
    Report(FillIn(Text(21, "DCC receive of '%1' from %2 complete (%3 bytes)"),
                  {FileShown(), m_offer.Nick, std::to_string(OfferedSize)}));
    CloseAllowed = true;
    m_transfers.RepaintStatusBar();
    Changed();
    if (m_settings.AutoGet)
        Close(false); // frees this window
    return true;
}

// The sender closed the connection: what arrived stays on disk, the window stays until closed.
void TReceiveWindow::PeerGone() {
    if (m_file.isOpen())
        ReportFailure(FillIn(Text(25, "the sender closed the connection after %1 bytes"),
                             {std::to_string(BytesReceived)}));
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
