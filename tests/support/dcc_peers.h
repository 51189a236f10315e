#pragma once
// Scripted DCC peers over loopback for the transfer tests, each on its own thread with blocking
// sockets and time limits, and a wait helper that keeps the Qt event loop running.
#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

// Runs the event loop until pred() holds or ms pass; returns pred().
bool WaitFor(const std::function<bool()>& pred, int ms = 5000);
// Runs the event loop for ms.
void Spin(int ms);
// A port nobody listens on at the moment.
int FreePort();
// A connected socket to 127.0.0.1:port, or -1.
int ConnectLoopback(int port);
// Reads exactly n bytes within ms; returns what arrived.
std::string ReadExactly(int fd, size_t n, int ms = 5000);
// True when something (or the end of the stream) arrives within ms.
bool Readable(int fd, int ms);
// True when the peer closed the stream within ms (reads and drops data meanwhile).
bool ClosedWithin(int fd, int ms);
void WriteAllTo(int fd, const std::string& data);
std::string Ack(uint32_t n);
// Deterministic file contents.
QByteArray Pattern(int size, int seed = 7);
bool WriteFile(const QString& path, const QByteArray& data);
QByteArray ReadFile(const QString& path);

// A sender for the receive tests: listens on 127.0.0.1 and, for each accepted connection, runs
// script(fd) on its thread.
class TScriptedSender {
public:
    explicit TScriptedSender(std::function<void(int fd)> script);
    ~TScriptedSender();
    int Port() const { return m_port; }
    std::atomic<int> Accepted{0};
    void Join();

private:
    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::function<void(int)> m_script;
    std::thread m_thread;
};
