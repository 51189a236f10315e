/*
 * Runs irssi inside a private tmux server and keeps a small IRC connection that turns incoming DCC
 * requests into calls on TTransfers. The irssi side is driven blindly: a startup file configures
 * it, key presses command it, and captured screen text shows its state. The IRC side is driven by
 * Qt's readyRead signal, so a test has to let events run for lines to arrive. Each line is
 * recorded first and then handled, and only offers, resumes and accepts go on to the transfers.
 */
#include "irc_peers.h"

#include "support/dcc_peers.h"
#include "text/text_util.h"
#include "transfer/transfers.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

QString FindProgram(const QString& name) {
    QString p = QStandardPaths::findExecutable(name);
    if (p.isEmpty())
        p = QStandardPaths::findExecutable(name, {"/usr/sbin", "/usr/local/sbin", "/sbin"});
    return p;
}

// Runs one short tmux command and returns what it printed. A command that fails or takes over five
// seconds raises no error; the caller just gets little or no text. The socket name keeps these
// commands away from a tmux the user may have running.
QString TIrssiPeer::Tmux(const QStringList& args) const {
    QProcess p;
    p.start("tmux", QStringList{"-L", m_socket} + args);
    p.waitForFinished(5000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

bool TIrssiPeer::Start(int port, const std::string& nick) {
    if (FindProgram("irssi").isEmpty() || FindProgram("tmux").isEmpty() || !m_dir.isValid())
        return false;
    QDir().mkpath(DownloadDir());
    // The process id gives each test process its own tmux server, so parallel runs do not disturb
    // each other.
    m_socket = QString("quorvel-dcc-%1").arg(QCoreApplication::applicationPid());
    const QString n = QString::fromStdString(nick);
    QFile startup(m_dir.filePath("startup"));
    if (!startup.open(QIODevice::WriteOnly))
        return false;
    // Irssi runs these commands when it starts. Automatic get and resume let it take our offers
    // with nobody typing, and the queue settings keep its flood protection from slowing the tests.
    // The path and nick fill %1 and %2 in one step, which leaves %3 for the port.
    startup.write(
        QString("/set dcc_own_ip 127.0.0.1\n/set dcc_autoget on\n/set dcc_autoresume on\n"
                "/set dcc_download_path %1\n/set nick %2\n/set cmd_queue_speed 0\n/set cmds_max_at_once 100\n"
                "/network add -nick %2 -autosendcmd \"/join #t\" net\n"
                "/server add -auto -network net 127.0.0.1 %3\n")
            .arg(DownloadDir(), n)
            .arg(port)
            .toUtf8());
    // Closing writes out the buffered text, which has to be on disk before irssi reads it.
    startup.close();
    Tmux({"new-session", "-d", "-x", "200", "-y", "50", "irssi --home=" + m_dir.path()});
    // If tmux printed nothing, the conversion gives 0 and the start counts as failed.
    m_panePid = Tmux({"display-message", "-p", "#{pane_pid}"}).trimmed().toLongLong();
    m_started = m_panePid > 0;
    return m_started;
}

// May be called more than once, as the destructor calls it too. After a failed start it does
// nothing, so no signal goes to process 0.
void TIrssiPeer::Stop() {
    if (!m_started)
        return;
    m_started = false;
    if (m_panePid > 0)
        ::kill(static_cast<pid_t>(m_panePid), SIGTERM);
    Tmux({"kill-server"}); // the tmux server of this test's own socket
}

void TIrssiPeer::Command(const QString& line) {
    // With -l tmux types the text literally instead of looking for key names in it. Enter must be
    // a key, so it needs a call of its own.
    Tmux({"send-keys", "-l", line});
    Tmux({"send-keys", "Enter"});
}

QString TIrssiPeer::Screen() const {
    return Tmux({"capture-pane", "-p", "-S", "-200"});
}

// Returns true only after the server's 001 welcome. The reader is connected before NICK and USER
// are sent, so no reply goes unrecorded.
bool TIrcBridge::Connect(int port, const std::string& nick) {
    m_socket.connectToHost("127.0.0.1", static_cast<quint16>(port));
    if (!m_socket.waitForConnected(5000))
        return false;
    QObject::connect(&m_socket, &QTcpSocket::readyRead, [this] {
        m_buffer += m_socket.readAll();
        int at;
        // One read may bring half a line or several. Complete lines are taken off the front and
        // the rest waits in m_buffer for the next read.
        while ((at = m_buffer.indexOf('\n')) >= 0) {
            std::string line = m_buffer.left(at).toStdString();
            m_buffer.remove(0, at + 1);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            Lines.push_back(line);
            if (qEnvironmentVariableIsSet("DCC_DEBUG"))
                fprintf(stderr, "%lld %s\n", (long long)QDateTime::currentMSecsSinceEpoch() % 100000,
                        line.c_str());
            Handle(line);
        }
    });
    Write("NICK " + nick);
    Write("USER " + nick + " 0 * :" + nick);
    return WaitFor([&] { return Seen(" 001 "); }, 5000);
}

bool TIrcBridge::Write(const std::string& line) {
    m_socket.write(QByteArray::fromStdString(line + "\r\n"));
    // flush also returns false when there was nothing left to write, so an empty queue counts as
    // success.
    return m_socket.flush() || m_socket.bytesToWrite() == 0;
}

bool TIrcBridge::Seen(const std::string& text) const {
    for (const auto& l : Lines)
        if (l.find(text) != std::string::npos)
            return true;
    return false;
}

namespace {
// Splits at single blanks after dropping the closing \x01. Two blanks in a row leave an empty
// field between them, so "a  b" gives "a", "" and "b", while a blank at the end adds nothing.
std::vector<std::string> SplitFields(const std::string& rest) {
    std::vector<std::string> out;
    std::string t = Trim(rest);
    if (!t.empty() && t.back() == '\x01')
        t.pop_back();
    size_t i = 0;
    while (i <= t.size()) {
        size_t b = t.find(' ', i);
        if (b == std::string::npos)
            b = t.size();
        std::string piece = Trim(t.substr(i, b - i));
        if (!piece.empty() || b < t.size())
            out.push_back(piece);
        i = b + 1;
    }
    return out;
}
} // namespace

void TIrcBridge::Handle(const std::string& line) {
    if (line.rfind("PING ", 0) == 0) {
        Write("PONG " + line.substr(5));
        return;
    }
    if (line.empty() || line[0] != ':')
        return;
    size_t sp = line.find(' ');
    const std::string prefix = line.substr(1, sp - 1);
    // A server's prefix has no "!", and then the whole prefix is taken.
    const std::string nick = prefix.substr(0, prefix.find('!'));
    size_t colon = line.find(" :", sp);
    if (line.compare(sp + 1, 8, "PRIVMSG ") != 0 || colon == std::string::npos)
        return;
    const std::string text = line.substr(colon + 2);
    auto fieldsAfter = [&](size_t offset) {
        auto fields = SplitFields(text.substr(offset));
        // The nick goes last, where the checks of offers and replies expect it.
        fields.push_back(nick);
        return fields;
    };
    if (text.rfind("\x01"
                   "DCC SEND ",
                   0) == 0 &&
        !m_transfers.DccWindowOpen()) {
        // 10 is the length of the \x01 and "DCC SEND ". The literal above is split because the D
        // and C would otherwise be read as further hex digits of \x01.
        auto f = fieldsAfter(10);
        if (f.size() >= 2) {
            long long a = std::atoll(f[1].c_str());
            if (a > 2147483647LL)
                f[1] = "-" + std::to_string(4294967296LL - a);
        }
        // Must be set before the window is opened, since the call takes no arguments. The replies
        // below also store their fields and position first.
        m_transfers.DccOffer = f;
        m_transfers.OpenReceiveWindow();
    } else if (text.rfind("\x01"
                          "DCC RESUME ",
                          0) == 0 &&
               m_transfers.SendWindowExists()) {
        auto f = fieldsAfter(12);
        m_transfers.DccReply = f;
        if (f.size() >= 3)
            m_transfers.DccResumePosition = std::atoll(f[2].c_str());
        m_transfers.AcceptResume();
    } else if (text.rfind("\x01"
                          "DCC ACCEPT ",
                          0) == 0 &&
               m_transfers.ReceiveWindowExists()) {
        auto f = fieldsAfter(12);
        m_transfers.DccReply = f;
        if (f.size() >= 3)
            m_transfers.DccAcceptPosition = std::atoll(f[2].c_str());
        m_transfers.ResumeReceive();
    }
}
