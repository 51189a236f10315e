/*
 * Helpers for tests that drive socket code from the Qt main thread. WaitFor and Spin keep events
 * flowing while a test waits; the descriptor functions block instead, the readers under a time
 * limit, so no Qt events run during them. TScriptedSender accepts connections on a second thread
 * and passes each descriptor to a script, which can use the same blocking functions without
 * stalling the event loop.
 */
#include "dcc_peers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

// pred is tested before the clock, so a condition that already holds succeeds even with ms = 0,
// and the last round of events still gets a check.
bool WaitFor(const std::function<bool()>& pred, int ms) {
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // processEvents can leave deleteLater() objects pending when no event loop is running, so
        // they are delivered here; a pred that waits for an object to vanish needs this.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void Spin(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// sin_port stays 0, so the kernel picks the port and getsockname reads it back. The socket is
// closed again, so the number is not reserved for the caller.
int FreePort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    socklen_t len = sizeof sa;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
    ::close(fd);
    return ntohs(sa.sin_port);
}

int ConnectLoopback(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<uint16_t>(port));
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::string ReadExactly(int fd, size_t n, int ms) {
    std::string out;
    // One deadline covers all rounds, so a peer that trickles single bytes cannot stretch the
    // wait.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (out.size() < n) {
        int left = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                .count());
        if (left <= 0)
            break;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, left) <= 0)
            break;
        char buf[65536];
        // Capped at what is still wanted: with n = 4 and 10 bytes queued, 6 stay in the socket for
        // the next read.
        ssize_t r = ::recv(fd, buf, std::min(sizeof buf, n - out.size()), 0);
        if (r <= 0)
            break;
        out.append(buf, static_cast<size_t>(r));
    }
    return out;
}

// Consumes nothing, so a later read still gets the data.
bool Readable(int fd, int ms) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, ms) > 0;
}

bool ClosedWithin(int fd, int ms) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        int left = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                .count());
        if (left <= 0)
            return false;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, left) <= 0)
            return false;
        char buf[4096];
        ssize_t r = ::recv(fd, buf, sizeof buf, 0);
        // 0 is an orderly end and -1 an error such as a reset; both count as closed.
        if (r <= 0)
            return true;
    }
}

void WriteAllTo(int fd, const std::string& data) {
    size_t off = 0;
    while (off < data.size()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error return; SIGPIPE would end the
        // test process. The caller is not told about a short write.
        ssize_t n = ::send(fd, data.data() + off, data.size() - off, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        off += static_cast<size_t>(n);
    }
}

// Big-endian regardless of the host: 1024 (0x400) gives the bytes 00 00 04 00.
std::string Ack(uint32_t n) {
    std::string s(4, '\0');
    s[0] = static_cast<char>(n >> 24);
    s[1] = static_cast<char>(n >> 16);
    s[2] = static_cast<char>(n >> 8);
    s[3] = static_cast<char>(n);
    return s;
}

QByteArray Pattern(int size, int seed) {
    QByteArray b(size, '\0');
    uint32_t x = static_cast<uint32_t>(seed) * 2654435761u + 1;
    for (int i = 0; i < size; ++i) {
        x = x * 1103515245u + 12345u;
        // Unsigned wrap-around keeps the sequence the same everywhere. Bits 16 to 23 are used
        // because the low bits of such a generator repeat quickly.
        b[i] = static_cast<char>(x >> 16);
    }
    return b;
}

bool WriteFile(const QString& path, const QByteArray& data) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

// A file that cannot be opened looks the same as an empty one.
QByteArray ReadFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The socket listens before the thread starts, so a client can connect to Port() as soon as the
// constructor returns.
TScriptedSender::TScriptedSender(std::function<void(int)> script) : m_script(std::move(script)) {
    m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(m_listen, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    ::listen(m_listen, 4);
    socklen_t len = sizeof sa;
    ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&sa), &len);
    m_port = ntohs(sa.sin_port);
    m_thread = std::thread([this] {
        while (!m_stop) {
            pollfd p{m_listen, POLLIN, 0};
            // The 50 ms limit lets the loop notice m_stop while no client comes.
            if (::poll(&p, 1, 50) <= 0)
                continue;
            int fd = ::accept(m_listen, nullptr, nullptr);
            if (fd < 0)
                continue;
            // Counted before the script runs, so a test can see the connection while it is being
            // served. Connections are served one at a time, and this loop closes fd, so the script
            // must leave it open.
            ++Accepted;
            m_script(fd);
            ::close(fd);
        }
    });
}

// Can be called repeatedly; the destructor calls it again. It waits for a running script to
// return, since m_stop is checked only between connections.
void TScriptedSender::Join() {
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

TScriptedSender::~TScriptedSender() {
    // The thread polls m_listen, so it must end before the socket is closed.
    Join();
    ::close(m_listen);
}
