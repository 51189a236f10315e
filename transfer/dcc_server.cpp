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
#include <vector>

namespace {

enum class TIo { Ok, Wake, Failed };

// Writes all of buf to a non-blocking socket, waking up for the control descriptor.
TIo WriteAll(int fd, int wakeFd, const char* buf, size_t len) {
    while (len > 0) {
        ssize_t n = ::send(fd, buf, len, MSG_NOSIGNAL);
        if (n > 0) {
            buf += n;
            len -= static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd p[2] = {{fd, POLLOUT, 0}, {wakeFd, POLLIN, 0}};
            if (::poll(p, 2, -1) < 0 && errno != EINTR)
                return TIo::Failed;
            if (p[1].revents & POLLIN)
                return TIo::Wake;
            continue;
        }
        return TIo::Failed;
    }
    return TIo::Ok;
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

void TDccServer::Run(TSendJob job, int listenFd, int wakeFd, unsigned generation) {
    int dataFd = -1;
    int fileFd = -1;
    // The file is read ahead in large pieces; blocks are cut from them.
    std::vector<char> readAhead(65536);
    size_t aheadAt = 0, aheadHave = 0;
    char ack[4];
    size_t ackHave = 0;
    const size_t blockSize = static_cast<size_t>(std::clamp(job.BlockSize, 1, 8192));
    // The window hears of progress at most every kProgressMs; what is left over is told when the
    // wait for the next acknowledgement runs that long.
    constexpr int kProgressMs = 20;
    using Steady = std::chrono::steady_clock;
    Steady::time_point lastProgress{};
    bool progressOwed = false;
    auto progress = [&] {
        const auto now = Steady::now();
        if (now - lastProgress < std::chrono::milliseconds(kProgressMs)) {
            progressOwed = true;
            return;
        }
        lastProgress = now;
        progressOwed = false;
        PostProgress(generation);
    };

    auto endConnection = [&] {
        if (dataFd >= 0)
            ::close(dataFd);
        if (fileFd >= 0)
            ::close(fileFd);
        dataFd = fileFd = -1;
        ackHave = 0;
        aheadAt = aheadHave = 0;
        progressOwed = false;
    };
    // One block from the file; returns false when the connection has ended.
    auto sendBlock = [&]() -> bool {
        int64_t sent = m_bytesSent.load();
        int64_t want = std::min<int64_t>(static_cast<int64_t>(blockSize), job.Size - sent);
        if (want > 0) {
            if (aheadAt == aheadHave) {
                const size_t ahead = static_cast<size_t>(
                    std::min<int64_t>(static_cast<int64_t>(readAhead.size()), job.Size - sent));
                ssize_t r;
                do
                    r = ::read(fileFd, readAhead.data(), ahead);
                while (r < 0 && errno == EINTR);
                // A file that became shorter than the offer can never reach the size: treat it as
                // a read error instead of waiting for acknowledgements that cannot come.
                if (r <= 0) {
                    endConnection();
                    Post(TEvent::FileError, generation);
                    return false;
                }
                aheadAt = 0;
                aheadHave = static_cast<size_t>(r);
            }
            const size_t n = std::min(static_cast<size_t>(want), aheadHave - aheadAt);
            const char* block = readAhead.data() + aheadAt;
            aheadAt += n;
            TIo io = WriteAll(dataFd, wakeFd, block, n);
            if (io == TIo::Wake)
                return true; // the control request is handled by the loop
            if (io == TIo::Failed) {
                endConnection();
                Post(TEvent::Error, generation);
                return false;
            }
            sent = m_bytesSent += static_cast<int64_t>(n);
            m_percent = Percent(sent, job.Size);
            if (sent < job.Size)
                progress();
            else
                PostProgress(generation);
        }
        if (sent >= job.Size) {
            // Take the acknowledgements already here, so the close is a plain FIN.
            char sink[512];
            while (::recv(dataFd, sink, sizeof sink, MSG_DONTWAIT) > 0) {
            }
            ::shutdown(dataFd, SHUT_WR);
            endConnection();
            ::close(listenFd);
            listenFd = -1;
            Post(TEvent::Complete, generation);
            return false;
        }
        return true;
    };

    while (!m_stop) {
        pollfd p[3];
        int count = 0;
        p[count++] = {wakeFd, POLLIN, 0};
        int listenAt = -1, dataAt = -1;
        if (listenFd >= 0) {
            listenAt = count;
            p[count++] = {listenFd, POLLIN, 0};
        }
        if (dataFd >= 0) {
            dataAt = count;
            p[count++] = {dataFd, POLLIN, 0};
        }
        if (listenFd < 0 && dataFd < 0)
            break; // complete: nothing left to serve
        const int timeout = progressOwed ? kProgressMs : -1;
        const int ready = ::poll(p, static_cast<nfds_t>(count), timeout);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (ready == 0) {
            // The peer is slow to acknowledge: tell the window what went out meanwhile.
            progressOwed = false;
            lastProgress = Steady::now();
            PostProgress(generation);
            continue;
        }
        if (p[0].revents & POLLIN) {
            uint64_t v;
            [[maybe_unused]] ssize_t r = ::read(wakeFd, &v, sizeof v);
            if (m_stop)
                break;
            if (m_drop.exchange(false)) {
                endConnection();
                std::lock_guard lock(m_dropMutex);
                m_dropHandled = m_dropAsked;
                m_dropDone.notify_all();
            }
            continue;
        }
        if (listenAt >= 0 && (p[listenAt].revents & POLLIN)) {
            int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd >= 0 && dataFd >= 0) {
                // One data connection at a time: a second one is turned away at once.
                ++Refused;
                ::close(fd);
            } else if (fd >= 0) {
                // Blocks and acknowledgements alternate: small segments must not wait for Nagle.
                int one = 1;
                ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                dataFd = fd;
                fileFd = ::open(QFile::encodeName(job.Path).constData(), O_RDONLY | O_CLOEXEC);
                if (fileFd < 0 || (job.Start != 0 && ::lseek(fileFd, job.Start, SEEK_SET) != job.Start)) {
                    endConnection();
                    Post(TEvent::FileError, generation);
                    continue;
                }
                Post(TEvent::Connected, generation);
                if (!sendBlock())
                    continue;
            }
        }
        if (dataAt >= 0 && dataFd >= 0 && (p[dataAt].revents & (POLLIN | POLLHUP | POLLERR))) {
            ssize_t n = ::recv(dataFd, ack + ackHave, 4 - ackHave, 0);
            if (n == 0) {
                endConnection();
                Post(TEvent::Disconnected, generation);
                continue;
            }
            if (n < 0) {
                if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
                    continue;
                endConnection();
                Post(TEvent::Error, generation);
                continue;
            }
            ackHave += static_cast<size_t>(n);
            if (ackHave == 4) {
                ackHave = 0;
                sendBlock();
            }
        }
    }
    endConnection();
    if (listenFd >= 0)
        ::close(listenFd);
    std::lock_guard lock(m_dropMutex);
    m_running = false;
    m_dropDone.notify_all();
}
