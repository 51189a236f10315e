/*
 * Accepts loopback connections and runs the test's script for each on its own thread. AcceptLoop
 * registers every accepted descriptor in m_fds and starts a worker, whose ScriptConnection reads
 * through m_buffer and deregisters the descriptor when it closes. m_lock guards m_fds between the
 * threads, and m_stopping ends the waiting loops. The destructor relies on this to wake and join
 * all threads.
 */
#include "script_server.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
using Clock = std::chrono::steady_clock;
// Never negative, because poll takes a negative time-out as waiting forever.
int Left(Clock::time_point deadline) {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return ms < 0 ? 0 : static_cast<int>(ms);
}
} // namespace

ScriptConnection::~ScriptConnection() {
    Close();
}

bool ScriptConnection::Send(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        if (m_fd < 0 || m_stopping.load())
            return false;
        // MSG_NOSIGNAL turns a write to a closed connection into an error return; SIGPIPE would
        // end the whole test process. A short send is continued from done.
        ssize_t n = ::send(m_fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

std::string ScriptConnection::Read(size_t n, int timeoutMs) {
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (m_buffer.size() < n && m_fd >= 0 && !m_stopping.load()) {
        pollfd p{m_fd, POLLIN, 0};
        // Waits at most 100 ms at a time, so that m_stopping is noticed long before a 5000 ms
        // deadline.
        int wait = std::min(Left(deadline), 100);
        if (::poll(&p, 1, wait) <= 0) {
            if (Left(deadline) == 0)
                break;
            continue;
        }
        char buf[4096];
        ssize_t r = ::recv(m_fd, buf, sizeof buf, 0);
        if (r <= 0)
            break;
        m_buffer.append(buf, static_cast<size_t>(r));
    }
    // One recv may bring more than was asked for. With n = 2 and 5 bytes buffered, 2 are returned
    // and 3 stay for the next Read or ReadLine.
    std::string out = m_buffer.substr(0, std::min(n, m_buffer.size()));
    m_buffer.erase(0, out.size());
    return out;
}

bool ScriptConnection::ReadLine(std::string& line, int timeoutMs) {
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // The buffer is searched before any wait, so lines that came in one packet are returned
        // without touching the socket or the deadline.
        size_t lf = m_buffer.find('\n');
        if (lf != std::string::npos) {
            line = m_buffer.substr(0, lf);
            m_buffer.erase(0, lf + 1);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            Lines.push_back(line);
            return true;
        }
        if (m_fd < 0 || m_stopping.load() || Left(deadline) == 0)
            return false;
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, std::min(Left(deadline), 100)) <= 0)
            continue;
        char buf[4096];
        ssize_t r = ::recv(m_fd, buf, sizeof buf, 0);
        if (r <= 0)
            return false;
        m_buffer.append(buf, static_cast<size_t>(r));
    }
}

bool ScriptConnection::WaitClosed(int timeoutMs) {
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (m_fd >= 0 && !m_stopping.load()) {
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, std::min(Left(deadline), 100)) > 0) {
            char buf[4096];
            ssize_t r = ::recv(m_fd, buf, sizeof buf, 0);
            // An orderly close (0) and an error such as a reset (-1) both count as closed.
            if (r <= 0)
                return true;
            // Data that arrives while waiting is kept for a later Read or ReadLine.
            m_buffer.append(buf, static_cast<size_t>(r));
        }
        if (Left(deadline) == 0)
            return false;
    }
    // True if the script had closed the connection itself, false if the server is stopping.
    return m_fd < 0;
}

void ScriptConnection::Reset() {
    if (m_fd < 0)
        return;
    // Linger on with zero seconds makes close drop unsent data and send RST instead of FIN.
    linger l{1, 0};
    setsockopt(m_fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    Close();
}

void ScriptConnection::Close() {
    if (m_fd >= 0) {
        // Deregister first, so the server never shuts down a descriptor number reused elsewhere.
        if (m_onClose)
            m_onClose(m_fd);
        ::close(m_fd);
    }
    m_fd = -1;
}

ScriptServer::ScriptServer(Script script) : m_script(std::move(script)) {
    m_listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    setsockopt(m_listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // The port stays 0, so the kernel picks one and getsockname reads it back.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(m_listenFd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&a), &len);
    m_port = ntohs(a.sin_port);
    ::listen(m_listenFd, 16);
    // Started last, when the socket listens and m_port is set, so clients can connect as soon as
    // the constructor returns.
    m_acceptThread = std::thread([this] { AcceptLoop(); });
}

ScriptServer::~ScriptServer() {
    m_stopping.store(true);
    ::shutdown(m_listenFd, SHUT_RDWR);
    // Once the accept thread has ended, m_workers no longer changes and can be walked without the
    // lock.
    m_acceptThread.join();
    ::close(m_listenFd);
    {
        // Shutting down wakes workers blocked in send or recv. The lock must be released before
        // the joins, since each closing connection takes it to deregister.
        std::lock_guard<std::mutex> g(m_lock);
        for (int fd : m_fds)
            ::shutdown(fd, SHUT_RDWR);
    }
    for (auto& t : m_workers)
        t.join();
}

void ScriptServer::AcceptLoop() {
    while (!m_stopping.load()) {
        pollfd p{m_listenFd, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0)
            continue;
        int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        ++m_accepted;
        // Held until the worker is stored, so a script that ends at once can't deregister its
        // descriptor before it is listed.
        std::lock_guard<std::mutex> g(m_lock);
        m_fds.push_back(fd);
        m_workers.emplace_back([this, fd] {
            ScriptConnection c(fd, m_stopping, [this](int closing) {
                std::lock_guard<std::mutex> g2(m_lock);
                std::erase(m_fds, closing);
            });
            m_script(c);
        });
    }
}
