#pragma once
// Real peers for the DCC interop tests (the server is support/ngircd_peer.h): irssi in a tmux
// server of its own, and a small IRC connection for the client under test that hands the DCC requests to
// the transfer boundary the way the message handlers do.
#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TTransfers;

// Empty when the program is not installed.
QString FindProgram(const QString& name);

class TIrssiPeer {
public:
    ~TIrssiPeer() { Stop(); }
    // Starts irssi with its own home, connected to 127.0.0.1:port as nick, joined to #t.
    bool Start(int port, const std::string& nick);
    void Stop();
    void Command(const QString& line);
    QString Screen() const;
    QString Home() const { return m_dir.path(); }
    QString DownloadDir() const { return m_dir.path() + "/dl"; }

private:
    QString Tmux(const QStringList& args) const;
    QTemporaryDir m_dir;
    QString m_socket;
    qint64 m_panePid = 0;
    bool m_started = false;
};

// The client's own server connection for these tests: registers, answers PING, writes what the
// client sends, and passes DCC SEND / RESUME / ACCEPT to the transfer boundary.
class TIrcBridge {
public:
    explicit TIrcBridge(TTransfers& transfers) : m_transfers(transfers) {}
    bool Connect(int port, const std::string& nick);
    bool Write(const std::string& line);
    // True once a line containing text arrived.
    bool Seen(const std::string& text) const;
    std::vector<std::string> Lines;

private:
    void Handle(const std::string& line);
    TTransfers& m_transfers;
    QTcpSocket m_socket;
    QByteArray m_buffer;
};
