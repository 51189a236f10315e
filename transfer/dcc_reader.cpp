#include "transfer/dcc_reader.h"

#include "transfer/dcc_format.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <vector>

TDccReader::TDccReader(int fd, int fileFd, int64_t received, int64_t size, QObject* context,
                       std::function<void(int64_t, bool)> onProgress, std::function<void()> onEnd)
    : m_fd(fd), m_fileFd(fileFd), m_size(size), m_context(context), m_onProgress(std::move(onProgress)),
      m_onEnd(std::move(onEnd)) {
    *m_received = received;
}

TDccReader::~TDccReader() {
    if (isRunning())
        Terminate();
    wait();
    *m_alive = false;
}

void TDccReader::Terminate() {
    m_stop = true;
    // Wakes a waiting read at once (it returns the end of the stream); nothing goes to the peer.
    ::shutdown(m_fd, SHUT_RD);
}

void TDccReader::PostProgress(bool failed, bool always) {
    // One queued call at a time carries the latest count; the last one and a failure always go.
    if (m_progressPosted->exchange(true) && !always && !failed)
        return;
    auto alive = m_alive;
    auto received = m_received;
    auto posted = m_progressPosted;
    QMetaObject::invokeMethod(
        m_context,
        [alive, received, posted, failed, this] {
            posted->store(false);
            if (*alive && !m_stop && m_onProgress) {
                auto onProgress = m_onProgress; // the handler may end this thread and free it
                onProgress(received->load(), failed);
            }
        },
        Qt::QueuedConnection);
}

namespace {

// Writes all of data at the position; false when the file cannot take it.
bool WriteAt(int fd, const char* data, size_t length, int64_t at) {
    for (size_t done = 0; done < length;) {
        const ssize_t w = ::pwrite(fd, data + done, length - done, at + static_cast<int64_t>(done));
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        done += static_cast<size_t>(w);
    }
    return true;
}

} // namespace

void TDccReader::run() {
    constexpr int kProgressMs = 100;
    // Blocking reads that give up after kProgressMs: one call per block while data flows, and a
    // look at the time when the peer pauses. Terminate() wakes a waiting read.
    const int flags = ::fcntl(m_fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(m_fd, F_SETFL, flags & ~O_NONBLOCK);
    timeval tv{0, kProgressMs * 1000};
    ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);

    std::vector<char> buffer(65536);
    // What is in the file, and so what the window may hear of.
    int64_t received = m_received->load();
    auto alive = m_alive;
    bool peerGone = false;
    using Steady = std::chrono::steady_clock;
    Steady::time_point lastProgress{};
    bool progressOwed = false;
    auto tell = [&] {
        lastProgress = Steady::now();
        progressOwed = false;
        m_received->store(received);
        PostProgress(false, false);
    };
    auto fail = [&] {
        m_received->store(received);
        PostProgress(true, true);
    };
    while (!m_stop) {
        const ssize_t n = ::recv(m_fd, buffer.data(), buffer.size(), 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (m_stop)
                break;
            // The peer pauses: the window hears of the rest.
            if (progressOwed)
                tell();
            continue;
        }
        if (n <= 0) {
            peerGone = true; // the connection is no longer open
            break;
        }
        // Whatever comes beyond the size is not written: the file ends at the size.
        const size_t take =
            static_cast<size_t>(std::min<int64_t>(std::max<int64_t>(0, m_size - received), n));
        const std::string ack = EncodeAck(static_cast<uint32_t>(received + static_cast<int64_t>(take)));
        if (received + static_cast<int64_t>(take) >= m_size) {
            // The last acknowledgement only once the file is complete.
            if (!WriteAt(m_fileFd, buffer.data(), take, received)) {
                fail();
                return;
            }
            received += static_cast<int64_t>(take);
            ::send(m_fd, ack.data(), ack.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            m_received->store(received);
            PostProgress(false, true);
            return;
        }
        // The acknowledgement goes first and the block is written while it travels and the next
        // block comes, so the disk is not in the round trip; a stop is looked at only after the
        // write, so everything acknowledged is in the file. A peer that does not read its
        // acknowledgements must not block the receiver.
        ::send(m_fd, ack.data(), ack.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (!WriteAt(m_fileFd, buffer.data(), take, received)) {
            fail();
            return;
        }
        received += static_cast<int64_t>(take);
        if (Steady::now() - lastProgress < std::chrono::milliseconds(kProgressMs))
            progressOwed = true;
        else
            tell();
    }
    m_received->store(received);
    if (peerGone && !m_stop) {
        // What arrived last is told before the end.
        PostProgress(false, true);
        QMetaObject::invokeMethod(
            m_context,
            [alive, this] {
                if (*alive && !m_stop && m_onEnd) {
                    auto onEnd = m_onEnd;
                    onEnd();
                }
            },
            Qt::QueuedConnection);
    }
}

int ConnectWithTimeout(const std::string& address, int port, int timeoutMs) {
    in_addr addr{};
    if (port < 1 || port > 65535 || inet_pton(AF_INET, address.c_str(), &addr) != 1)
        return -1;
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<uint16_t>(port));
    sa.sin_addr = addr;
    // The 4-byte acknowledgements must go out at once, not wait for Nagle.
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0)
        return fd;
    if (errno != EINPROGRESS) {
        ::close(fd);
        return -1;
    }
    pollfd p{fd, POLLOUT, 0};
    int r;
    do
        r = ::poll(&p, 1, timeoutMs);
    while (r < 0 && errno == EINTR);
    int err = 0;
    socklen_t len = sizeof err;
    if (r <= 0 || ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}
