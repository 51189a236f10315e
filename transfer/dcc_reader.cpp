#include "transfer/dcc_reader.h"

#include "transfer/dcc_format.h"
#include "transfer/file_writer.h"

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

void TDccReader::run() {
    // What arrives is collected and handed to the file writer in large pieces: at kWriteBatch,
    // when progress is told, when the peer pauses for kProgressMs (then waiting until it is in the
    // file) and before the thread ends, so the file never lags behind the acknowledgements for
    // long, and the disk is never in a block's round trip.
    constexpr size_t kWriteBatch = 256 * 1024;
    constexpr int kProgressMs = 100;
    // Blocking reads that give up after kProgressMs: one call per block while data flows, and a
    // look at the time when the peer pauses. Terminate() wakes a waiting read.
    const int flags = ::fcntl(m_fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(m_fd, F_SETFL, flags & ~O_NONBLOCK);
    timeval tv{0, kProgressMs * 1000};
    ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);

    constexpr size_t kCapacity = kWriteBatch + 65536;
    std::vector<char> buffer(kCapacity);
    size_t have = 0;
    int64_t received = m_received->load();
    auto alive = m_alive;
    bool peerGone = false;
    using Steady = std::chrono::steady_clock;
    Steady::time_point lastProgress{};
    bool progressOwed = false;
    // What is in the file; the window hears of it only through tell() and at the end, so it
    // never learns of the completion before the last acknowledgement has gone out.
    std::atomic<int64_t> written{received};
    int64_t told = received;
    TFileWriter writer(m_fileFd, received, kCapacity, written);
    auto hand = [&] {
        const bool ok = writer.Put(buffer, have);
        have = 0;
        return ok;
    };
    // Everything received is in the file.
    auto flush = [&] { return hand() && writer.Drain(); };
    auto tell = [&] {
        lastProgress = Steady::now();
        progressOwed = false;
        told = written.load();
        m_received->store(told);
        PostProgress(false, false);
    };
    while (!m_stop) {
        if (have >= kWriteBatch && !hand()) {
            PostProgress(true, true);
            return;
        }
        const ssize_t n = ::recv(m_fd, buffer.data() + have, buffer.size() - have, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (m_stop)
                break;
            // The peer pauses: write what there is and tell the window.
            if (have > 0 || progressOwed || told != received) {
                if (!flush()) {
                    PostProgress(true, true);
                    return;
                }
                tell();
            }
            continue;
        }
        if (n <= 0) {
            peerGone = true; // the connection is no longer open
            break;
        }
        // Whatever comes beyond the size is not written: the file ends at the size.
        const int64_t take = std::min<int64_t>(std::max<int64_t>(0, m_size - received), n);
        received += take;
        have += static_cast<size_t>(take);
        const std::string ack = EncodeAck(static_cast<uint32_t>(received));
        if (received >= m_size) {
            // The last acknowledgement only once the file is complete.
            if (!flush()) {
                PostProgress(true, true);
                return;
            }
            ::send(m_fd, ack.data(), ack.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            m_received->store(written.load());
            PostProgress(false, true);
            return;
        }
        // A failed write stops the transfer at the next hand-over. A peer that does not read its
        // acknowledgements must not block the receiver.
        ::send(m_fd, ack.data(), ack.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (Steady::now() - lastProgress < std::chrono::milliseconds(kProgressMs)) {
            progressOwed = true;
        } else {
            if (!hand()) {
                PostProgress(true, true);
                return;
            }
            tell();
        }
    }
    // Ending: what was acknowledged is written before the file is given back.
    if (!flush()) {
        if (!m_stop)
            PostProgress(true, true);
        return;
    }
    m_received->store(written.load());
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
