#include "transfer/dcc_server.h"

#include "transfer/dcc_format.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QFile>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

namespace {

// The connection is served with blocking calls that give up after kTickMs: while acknowledgements
// flow, each block costs one send and one receive; when the peer is slow the thread looks after
// the rest (requests of the main thread, waiting connections, progress). The main thread wakes a
// waiting call at once by shutting the connection down.
constexpr int kTickMs = 100;
// The window hears of progress at most this often; the last block is always told.
constexpr int kProgressMs = 100;

void SetTimeouts(int fd, int ms) {
    timeval tv{};
    tv.tv_sec = ms / 1000;
    tv.tv_usec = (ms % 1000) * 1000;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

} // namespace

TDccServer::TDccServer(std::atomic<int64_t>& bytesSent, std::atomic<int>& percent)
    : m_bytesSent(bytesSent), m_percent(percent) {}

TDccServer::~TDccServer() {
    Stop();
}

bool TDccServer::Listen(const std::string& address, int port, const TSendJob& job) {
    Stop();
    if (port < 0 || port > 65535)
        return false;
    in_addr addr{};
    if (address.empty())
        addr.s_addr = htonl(INADDR_ANY);
    else if (inet_pton(AF_INET, address.c_str(), &addr) != 1)
        return false;
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<uint16_t>(port));
    sa.sin_addr = addr;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || ::listen(fd, 4) != 0) {
        ::close(fd);
        return false;
    }
    socklen_t len = sizeof sa;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
    m_boundPort = ntohs(sa.sin_port);
    m_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_wakeFd < 0) {
        ::close(fd);
        return false;
    }
    m_stop = false;
    m_drop = false;
    m_running = true;
    m_progressPosted = false;
    unsigned generation = ++m_generation;
    m_thread = std::thread([this, job, fd, generation, wake = m_wakeFd] { Run(job, fd, wake, generation); });
    return true;
}

void TDccServer::Stop() {
    if (!m_thread.joinable())
        return;
    m_stop = true;
    uint64_t one = 1;
    [[maybe_unused]] ssize_t w = ::write(m_wakeFd, &one, sizeof one);
    WakeConnection();
    m_thread.join();
    ::close(m_wakeFd);
    m_wakeFd = -1;
    ++m_generation; // whatever the old thread posted is stale now
}

void TDccServer::DropConnection() {
    if (!m_thread.joinable())
        return;
    // Waits until the thread has let go of the connection, so nothing it counts afterwards can
    // mix with the reset the caller is about to make.
    std::unique_lock lock(m_dropMutex);
    unsigned ticket = ++m_dropAsked;
    m_drop = true;
    uint64_t one = 1;
    [[maybe_unused]] ssize_t w = ::write(m_wakeFd, &one, sizeof one);
    WakeConnection();
    m_dropDone.wait_for(lock, std::chrono::seconds(5), [&] { return m_dropHandled >= ticket || !m_running; });
}

void TDccServer::Post(TEvent event, unsigned generation) {
    QMetaObject::invokeMethod(
        this,
        [this, event, generation] {
            if (generation != m_generation)
                return;
            std::function<void()>* hook = nullptr;
            switch (event) {
            case TEvent::Connected:
                hook = &OnConnected;
                break;
            case TEvent::Complete:
                hook = &OnComplete;
                break;
            case TEvent::Disconnected:
                hook = &OnDisconnected;
                break;
            case TEvent::FileError:
                hook = &OnFileError;
                break;
            case TEvent::Error:
                hook = &OnError;
                break;
            }
            if (*hook)
                (*hook)();
        },
        Qt::QueuedConnection);
}

void TDccServer::PostProgress(unsigned generation) {
    if (m_progressPosted.exchange(true))
        return;
    QMetaObject::invokeMethod(
        this,
        [this, generation] {
            m_progressPosted = false;
            if (generation == m_generation && OnProgress)
                OnProgress();
        },
        Qt::QueuedConnection);
}

void TDccServer::WakeConnection() {
    std::lock_guard lock(m_connMutex);
    if (m_dataFd >= 0)
        ::shutdown(m_dataFd, SHUT_RDWR);
}

void TDccServer::DropHandled() {
    std::lock_guard lock(m_dropMutex);
    m_dropHandled = m_dropAsked;
    m_dropDone.notify_all();
}

void TDccServer::Run(TSendJob job, int listenFd, int wakeFd, unsigned generation) {
    while (!m_stop && listenFd >= 0) {
        pollfd p[2] = {{wakeFd, POLLIN, 0}, {listenFd, POLLIN, 0}};
        if (::poll(p, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (p[0].revents & POLLIN) {
            uint64_t v;
            [[maybe_unused]] ssize_t r = ::read(wakeFd, &v, sizeof v);
            if (m_stop)
                break;
            if (m_drop.exchange(false))
                DropHandled(); // no connection to end
            continue;
        }
        if (!(p[1].revents & POLLIN))
            continue;
        // Blocking, unlike the listening socket: the lockstep waits in the calls themselves.
        const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        if (Serve(job, fd, listenFd, generation) == TEnd::Complete) {
            ::close(listenFd);
            listenFd = -1;
            Post(TEvent::Complete, generation);
        }
    }
    if (listenFd >= 0)
        ::close(listenFd);
    std::lock_guard lock(m_dropMutex);
    m_running = false;
    m_dropDone.notify_all();
}

TDccServer::TEnd TDccServer::Serve(const TSendJob& job, int dataFd, int listenFd, unsigned generation) {
    // Blocks and acknowledgements alternate: small segments must not wait for Nagle.
    int one = 1;
    ::setsockopt(dataFd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    SetTimeouts(dataFd, kTickMs);
    {
        std::lock_guard lock(m_connMutex);
        m_dataFd = dataFd;
    }
    int fileFd = -1;
    auto finish = [&] {
        {
            std::lock_guard lock(m_connMutex);
            m_dataFd = -1;
        }
        ::close(dataFd);
        if (fileFd >= 0)
            ::close(fileFd);
    };
    // A stop or drop asked for by the main thread: the connection ends without a word.
    auto asked = [&] {
        if (m_stop) {
            finish();
            return true;
        }
        if (!m_drop.exchange(false))
            return false;
        finish();
        DropHandled();
        return true;
    };
    if (asked())
        return TEnd::Ended;

    fileFd = ::open(QFile::encodeName(job.Path).constData(), O_RDONLY | O_CLOEXEC);
    if (fileFd < 0 || (job.Start != 0 && ::lseek(fileFd, job.Start, SEEK_SET) != job.Start)) {
        finish();
        Post(TEvent::FileError, generation);
        return TEnd::Ended;
    }
    Post(TEvent::Connected, generation);

    const size_t blockSize = static_cast<size_t>(std::clamp(job.BlockSize, 1, 8192));
    using Steady = std::chrono::steady_clock;
    Steady::time_point lastTick{}; // the first block is told at once
    bool progressOwed = false;
    // Every kTickMs: owed progress goes to the window, a connection that came meanwhile is turned
    // away (one data connection at a time).
    auto tick = [&](Steady::time_point now) {
        lastTick = now;
        if (progressOwed) {
            progressOwed = false;
            PostProgress(generation);
        }
        for (;;) {
            const int intruder = ::accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (intruder < 0)
                break;
            ++Refused;
            ::close(intruder);
        }
    };

    enum class TIo { Ok, Asked, Failed, FileFailed };
    auto writeAll = [&](const char* buf, size_t len) {
        while (len > 0) {
            const ssize_t n = ::send(dataFd, buf, len, MSG_NOSIGNAL);
            if (n > 0) {
                buf += n;
                len -= static_cast<size_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (asked())
                return TIo::Asked;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                tick(Steady::now()); // the peer does not read
                continue;
            }
            return TIo::Failed;
        }
        return TIo::Ok;
    };
    // The file is read ahead in large pieces; blocks are cut from them, each sent with one call.
    std::vector<char> readAhead(65536);
    size_t aheadAt = 0, aheadHave = 0;
    // At least `want` bytes ahead, if the file has them.
    auto fill = [&](size_t want) {
        while (aheadHave - aheadAt < want) {
            // What is left moves to the front and the rest of the buffer is filled.
            std::memmove(readAhead.data(), readAhead.data() + aheadAt, aheadHave - aheadAt);
            aheadHave -= aheadAt;
            aheadAt = 0;
            ssize_t r;
            do
                r = ::read(fileFd, readAhead.data() + aheadHave, readAhead.size() - aheadHave);
            while (r < 0 && errno == EINTR);
            if (r <= 0)
                return false;
            aheadHave += static_cast<size_t>(r);
        }
        return true;
    };
    auto sendBlock = [&](size_t want) {
        // A file that became shorter than the offer can never reach the size: treat it as a read
        // error instead of waiting for acknowledgements that cannot come.
        if (!fill(want))
            return TIo::FileFailed;
        const TIo io = writeAll(readAhead.data() + aheadAt, want);
        aheadAt += want;
        return io;
    };

    int64_t sent = m_bytesSent.load();
    bool blockDue = true; // the first block goes out at once
    char ack[4];
    size_t ackHave = 0;
    for (;;) {
        if (blockDue) {
            blockDue = false;
            const int64_t want = std::min<int64_t>(static_cast<int64_t>(blockSize), job.Size - sent);
            if (want > 0) {
                const size_t n = static_cast<size_t>(want);
                const TIo io = sendBlock(n);
                if (io == TIo::Asked)
                    return TEnd::Ended;
                if (io != TIo::Ok) {
                    finish();
                    Post(io == TIo::FileFailed ? TEvent::FileError : TEvent::Error, generation);
                    return TEnd::Ended;
                }
                sent = m_bytesSent += static_cast<int64_t>(n);
                m_percent = Percent(sent, job.Size);
                progressOwed = true;
                // The next block is read while this one's acknowledgement is on its way, so the
                // file stays out of the round trip; a failure is told when that block is due.
                fill(
                    static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(blockSize), job.Size - sent)));
            }
            if (sent >= job.Size) {
                if (progressOwed)
                    PostProgress(generation);
                // Take the acknowledgements already here, so the close is a plain FIN.
                char sink[512];
                while (::recv(dataFd, sink, sizeof sink, MSG_DONTWAIT) > 0) {
                }
                ::shutdown(dataFd, SHUT_WR);
                finish();
                return TEnd::Complete;
            }
            const auto now = Steady::now();
            if (now - lastTick >= std::chrono::milliseconds(kProgressMs))
                tick(now);
        }
        const ssize_t n = ::recv(dataFd, ack + ackHave, 4 - ackHave, 0);
        if (n > 0) {
            ackHave += static_cast<size_t>(n);
            if (ackHave == 4) {
                ackHave = 0;
                blockDue = true;
            }
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // A shutdown by the main thread looks like the peer's end: the request decides.
        if (asked())
            return TEnd::Ended;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            tick(Steady::now()); // the peer is slow to acknowledge
            continue;
        }
        finish();
        Post(n == 0 ? TEvent::Disconnected : TEvent::Error, generation);
        return TEnd::Ended;
    }
}
