/*
 * Opens one TCP connection, optionally wraps it in TLS, moves bytes over it and cuts what arrives
 * into lines. TServerConnection runs the lookup, the connect and the handshake in Open on a worker
 * thread, then publishes the finished TSocketChannel as m_channel, through which reads and writes
 * go. A channel waits in poll() on the socket and an eventfd together, so Shutdown on one thread
 * ends a wait on another. While a channel is still being opened it is reachable through m_opening,
 * guarded by m_openingLock, so that Disconnect can interrupt a handshake before m_channel is set.
 */
#include "protocol/server_connection.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <condition_variable>

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

namespace {

using Clock = std::chrono::steady_clock;

// Clamped at 0 because poll() takes a negative time-out as "wait for ever"; with 0 a passed
// deadline still gets one immediate check.
int RemainingMs(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left < 0 ? 0 : static_cast<int>(left);
}

bool IsAddressLiteral(const std::string& host) {
    in_addr a4;
    in6_addr a6;
    return inet_pton(AF_INET, host.c_str(), &a4) == 1 || inet_pton(AF_INET6, host.c_str(), &a6) == 1;
}

// Reports the oldest entry of the calling thread's OpenSSL queue and then empties it, since a
// leftover entry would distort what SSL_get_error says about a later call.
std::string OpenSslError() {
    unsigned long e = ERR_get_error();
    if (!e)
        return "TLS error";
    char buf[256];
    ERR_error_string_n(e, buf, sizeof buf);
    ERR_clear_error();
    return buf;
}

// A write to a socket whose peer has gone must fail with EPIPE, not end the program.
void IgnoreSigPipe() {
    // The static makes this happen once, however many connections are created. The setting is
    // process-wide and is needed for TLS: the writes inside OpenSSL do not carry MSG_NOSIGNAL as
    // the plain send() does.
    static const bool done = [] {
        std::signal(SIGPIPE, SIG_IGN);
        return true;
    }();
    (void)done;
}

// Runs work on a thread of its own. Called on the Qt main thread, that thread goes on painting and
// running its timers meanwhile (user input waits until the work is done, so nothing the user does
// can start a second connect); tick runs there between events. Elsewhere work simply runs inline.
void RunAside(const std::function<void()>& work, const std::function<void()>& tick) {
    // On the inline path tick is not called at all, so a caller must not depend on it having run.
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) {
        work();
        return;
    }
    std::mutex lock;
    std::condition_variable cv;
    bool done = false;
    std::thread worker([&] {
        work();
        std::lock_guard<std::mutex> g(lock);
        done = true;
        cv.notify_all();
    });
    for (;;) {
        {
            std::unique_lock<std::mutex> g(lock);
            // Returns as soon as done is set, otherwise after 5 ms, which bounds the pause between
            // two rounds of events. The lock is released before events run, so a slow handler does
            // not hold up the worker.
            if (cv.wait_for(g, std::chrono::milliseconds(5), [&] { return done; }))
                break;
        }
        // Handlers run here can call back into the connection that is waiting; m_busy in Connect
        // and StartTls turns such nested calls away.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        if (tick)
            tick();
    }
    // The work refers to locals of this function and of its caller, so the thread must have ended
    // before either returns.
    worker.join();
}

} // namespace

// Appends finished lines to lines and carries the unfinished rest over to the next call in
// m_partial, or in m_discarding when that rest is to be dropped. Chunks may therefore break
// anywhere, even between CR and LF.
void TLineSplitter::Feed(const char* data, size_t size, std::vector<std::string>& lines) {
    const char* p = data;
    const char* end = data + size;
    while (p < end) {
        const char* lf = static_cast<const char*>(memchr(p, '\n', static_cast<size_t>(end - p)));
        const char* stop = lf ? lf : end;
        if (!m_discarding) {
            size_t segment = static_cast<size_t>(stop - p);
            // Cannot wrap below zero, because m_partial is never left longer than kMaxLineLength.
            // With 16380 bytes kept and a segment of 10, room is 4: four bytes complete the line
            // and six are dropped.
            size_t room = kMaxLineLength - m_partial.size();
            if (segment <= room) {
                m_partial.append(p, segment);
            } else {
                // Too long: hand over what fits and drop the rest up to the LF.
                m_partial.append(p, room);
                lines.push_back(std::move(m_partial));
                // A moved-from string has unspecified content, so it is cleared before it is used
                // again.
                m_partial.clear();
                m_discarding = true;
            }
        }
        if (!lf)
            break;
        if (!m_discarding) {
            // Looked for in m_partial and not in the chunk, as the CR may have come with an
            // earlier one. One CR at most is removed, and a bare CR LF gives an empty line.
            if (!m_partial.empty() && m_partial.back() == '\r')
                m_partial.pop_back();
            lines.push_back(std::move(m_partial));
            m_partial.clear();
        }
        // The LF ends an overlong line too, so the line after it is gathered normally.
        m_discarding = false;
        p = lf + 1;
    }
}

// ---------------------------------------------------------------------------------------------

TSocketChannel::TSocketChannel(int fd) : m_fd(fd) {
    // The counter starts at 0, so the descriptor is not readable until Shutdown writes to it.
    m_wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

// Runs when the last owner lets go. SSL_free leaves the descriptor open, since SSL_set_fd does not
// hand over ownership, so it is closed here.
TSocketChannel::~TSocketChannel() {
    if (m_ssl)
        SSL_free(m_ssl);
    if (m_ctx)
        SSL_CTX_free(m_ctx);
    if (m_fd >= 0)
        ::close(m_fd);
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
}

void TSocketChannel::Shutdown() {
    // The first caller does the work and later calls return at once. The flag is set before the
    // wake-up, so a woken thread already sees it.
    if (m_shut.exchange(true))
        return;
    ::shutdown(m_fd, SHUT_RDWR);
    // Nothing reads the counter back, so the descriptor stays readable and every later poll() on
    // it returns immediately: a shut channel stays shut. The socket itself is closed in the
    // destructor, not here.
    uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(m_wakeFd, &one, sizeof one);
}

void TSocketChannel::WaitWake(int timeoutMs) {
    pollfd p{m_wakeFd, POLLIN, 0};
    ::poll(&p, 1, timeoutMs);
}

// True means that poll() reported something on the socket, which includes an error or hang-up; the
// recv or SSL call that follows finds out which. On false, woken tells a Shutdown from a time-out
// or a failed poll().
bool TSocketChannel::WaitFor(short events, int timeoutMs, bool& woken) {
    woken = false;
    pollfd p[2] = {{m_fd, events, 0}, {m_wakeFd, POLLIN, 0}};
    for (;;) {
        int r = ::poll(p, 2, timeoutMs);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        // Tested before the socket's own events, so a shut channel is not reported as ready even
        // when data has arrived too.
        if (p[1].revents || m_shut.load()) {
            woken = true;
            return false;
        }
        return true;
    }
}

// Data means that at least one byte was appended to buf; what buf held before is kept. With TLS a
// ready socket may hold only part of a record, so the loop goes back to waiting until plain text
// appears or the deadline passes.
TSocketChannel::TReadResult TSocketChannel::Read(std::string& buf, int timeoutMs) {
    if (m_shut.load())
        return TReadResult::Closed;
    // Bytes put back come first and alone, without a wait, which keeps the stream in order.
    if (!Pending.empty()) {
        buf.append(Pending);
        Pending.clear();
        return TReadResult::Data;
    }
    char chunk[65536];
    auto deadline =
        timeoutMs < 0 ? Clock::time_point::max() : Clock::now() + std::chrono::milliseconds(timeoutMs);
    short want = POLLIN;
    for (;;) {
        bool pendingTls = false;
        if (m_ssl) {
            std::lock_guard<std::mutex> g(m_tlsLock);
            // OpenSSL may have taken bytes from the socket that it has not yet handed out. poll()
            // knows nothing of them, so waiting here could stall with data at hand.
            pendingTls = SSL_has_pending(m_ssl);
        }
        if (!pendingTls) {
            bool woken = false;
            // "No limit" skips RemainingMs, whose int could not hold the distance to
            // time_point::max().
            int wait = timeoutMs < 0 ? -1 : RemainingMs(deadline);
            if (!WaitFor(want, wait, woken))
                return woken || m_shut.load() ? TReadResult::Woken : TReadResult::TimedOut;
        }
        if (!m_ssl) {
            ssize_t n = ::recv(m_fd, chunk, sizeof chunk, 0);
            if (n > 0) {
                buf.append(chunk, static_cast<size_t>(n));
                return TReadResult::Data;
            }
            if (n == 0)
                return TReadResult::Closed;
            // Readiness can prove false by the time of the recv, so the loop waits again for what
            // is left of the time.
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
                continue;
            return TReadResult::Error;
        }
        // TLS: drain every complete record that has arrived.
        std::lock_guard<std::mutex> g(m_tlsLock);
        size_t got = 0;
        for (;;) {
            int n = SSL_read(m_ssl, chunk, sizeof chunk);
            if (n > 0) {
                buf.append(chunk, static_cast<size_t>(n));
                got += static_cast<size_t>(n);
                // Stops after 64 KiB, so that a fast sender cannot keep the TLS lock from a writer
                // without end.
                if (got >= sizeof chunk)
                    return TReadResult::Data;
                continue;
            }
            int err = SSL_get_error(m_ssl, n);
            if (err == SSL_ERROR_WANT_READ || err == SSL_ERROR_WANT_WRITE) {
                ERR_clear_error();
                // TLS can have to send before it can read on, so the next wait follows the
                // direction OpenSSL asks for.
                want = err == SSL_ERROR_WANT_WRITE ? POLLOUT : POLLIN;
                break;
            }
            ERR_clear_error();
            // Data gathered before the close or error is delivered first; the next call meets the
            // end again.
            if (got)
                return TReadResult::Data;
            return err == SSL_ERROR_ZERO_RETURN               ? TReadResult::Closed
                   : (err == SSL_ERROR_SYSCALL && errno == 0) ? TReadResult::Closed
                                                              : TReadResult::Error;
        }
        if (got)
            return TReadResult::Data;
    }
}

// True only when every byte was accepted. After false a part may already have gone out, so the
// same buffer must not simply be sent again. The time-out covers the whole buffer, not each piece.
bool TSocketChannel::Write(const char* data, size_t size, int timeoutMs) {
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (size > 0) {
        if (m_shut.load())
            return false;
        short want = POLLOUT;
        if (!m_ssl) {
            ssize_t n = ::send(m_fd, data, size, MSG_NOSIGNAL);
            if (n > 0) {
                data += n;
                size -= static_cast<size_t>(n);
                continue;
            }
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                return false;
        } else {
            // Held for the SSL calls alone and released before the wait below, so the reader can
            // go on while this writer waits for room.
            std::unique_lock<std::mutex> g(m_tlsLock);
            // The length parameter is an int, hence the cap of 1 MiB a call. data and size move
            // only after success, so a retry repeats the same arguments, as OpenSSL requires.
            int n = SSL_write(m_ssl, data, static_cast<int>(std::min<size_t>(size, 1 << 20)));
            if (n > 0) {
                data += n;
                size -= static_cast<size_t>(n);
                continue;
            }
            int err = SSL_get_error(m_ssl, n);
            ERR_clear_error();
            if (err == SSL_ERROR_WANT_READ)
                want = POLLIN;
            else if (err != SSL_ERROR_WANT_WRITE)
                return false;
        }
        bool woken = false;
        if (!WaitFor(want, RemainingMs(deadline), woken))
            return false;
    }
    return true;
}

// Peeks at one byte and leaves it for the reader. Unread data counts as open, so a close shows
// only after everything before it has been read; with TLS that includes the peer's closing record.
bool TSocketChannel::PeerClosed() {
    if (m_shut.load())
        return true;
    char c;
    ssize_t n = ::recv(m_fd, &c, 1, MSG_PEEK | MSG_DONTWAIT);
    if (n > 0)
        return false;
    if (n == 0)
        return true;
    return !(errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR);
}

// Runs before any other thread uses the TLS session, so it does not take m_tlsLock. It is meant
// for one call per channel: m_ctx and m_ssl are set here and freed in the destructor, also after a
// failure, and the channel is of no further use then.
bool TSocketChannel::StartTls(const std::string& peerName, int timeoutMs, std::string& error,
                              const std::string& clientCert) {
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    m_ctx = SSL_CTX_new(TLS_client_method());
    if (!m_ctx) {
        error = OpenSslError();
        return false;
    }
    SSL_CTX_set_min_proto_version(m_ctx, TLS1_2_VERSION);
    // The system's trust store (SSL_CERT_FILE and SSL_CERT_DIR are honoured by OpenSSL here).
    SSL_CTX_set_default_verify_paths(m_ctx);
    // Makes the handshake itself fail when the chain or the peer's name does not verify.
    SSL_CTX_set_verify(m_ctx, SSL_VERIFY_PEER, nullptr);
    SSL_CTX_set_mode(m_ctx, SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    // A certificate the user chose that cannot be used ends the attempt: going on without it would
    // log in without the identity the user asked for.
    if (!clientCert.empty() &&
        (SSL_CTX_use_certificate_chain_file(m_ctx, clientCert.c_str()) != 1 ||
         SSL_CTX_use_PrivateKey_file(m_ctx, clientCert.c_str(), SSL_FILETYPE_PEM) != 1 ||
         SSL_CTX_check_private_key(m_ctx) != 1)) {
        // The one file is read twice, for the chain and for the key; the third test catches a key
        // that does not belong to the certificate.
        error = "client certificate " + clientCert + " cannot be used: " + OpenSslError();
        return false;
    }
    m_ssl = SSL_new(m_ctx);
    if (!m_ssl) {
        error = OpenSslError();
        return false;
    }
    SSL_set_fd(m_ssl, m_fd);
    // An address is matched against the certificate's IP entries, and no server name is sent,
    // because that extension carries DNS names only.
    if (IsAddressLiteral(peerName)) {
        X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(m_ssl), peerName.c_str());
    } else {
        // Tells a server with several certificates which one to present. The expected name is set
        // before SSL_connect because the comparison is part of the verification; "*.example.org"
        // may match, "f*.example.org" may not.
        SSL_set_tlsext_host_name(m_ssl, peerName.c_str());
        SSL_set_hostflags(m_ssl, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
        if (SSL_set1_host(m_ssl, peerName.c_str()) != 1) {
            error = OpenSslError();
            return false;
        }
    }
    for (;;) {
        int r = SSL_connect(m_ssl);
        if (r == 1)
            break;
        int err = SSL_get_error(m_ssl, r);
        if (err != SSL_ERROR_WANT_READ && err != SSL_ERROR_WANT_WRITE) {
            // When verification failed, its result names the cause more precisely than the general
            // error queue.
            long v = SSL_get_verify_result(m_ssl);
            error = v != X509_V_OK ? X509_verify_cert_error_string(v) : OpenSslError();
            ERR_clear_error();
            return false;
        }
        bool woken = false;
        if (!WaitFor(err == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT, RemainingMs(deadline), woken)) {
            error = woken ? "cancelled" : "TLS handshake timed out";
            return false;
        }
    }
    // The verify result is X509_V_OK also when the peer presented no certificate, hence the second
    // test.
    if (SSL_get_verify_result(m_ssl) != X509_V_OK || !SSL_get0_peer_certificate(m_ssl)) {
        error = "certificate not verified";
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------

std::vector<std::string> ResolveIPv4(const std::string& host, int timeoutMs) {
    in_addr literal;
    if (inet_pton(AF_INET, host.c_str(), &literal) == 1)
        return {host};
    if (host.empty())
        return {};
    // getaddrinfo has no time-out of its own: it runs on a helper thread that is left to finish
    // by itself when the deadline passes.
    auto promise = std::make_shared<std::promise<std::vector<std::string>>>();
    // The promise is shared and host is copied into the thread, so a lookup that outlives this
    // call touches nothing of it. A future taken from a promise does not block when destroyed,
    // unlike one from std::async.
    auto future = promise->get_future();
    std::thread([promise, host] {
        std::vector<std::string> out;
        addrinfo hints{};
        hints.ai_family = AF_INET;
        // Without a socket type getaddrinfo lists an address once for each type.
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* res = nullptr;
        if (getaddrinfo(host.c_str(), nullptr, &hints, &res) == 0) {
            for (addrinfo* a = res; a; a = a->ai_next) {
                char buf[INET_ADDRSTRLEN];
                auto* sin = reinterpret_cast<sockaddr_in*>(a->ai_addr);
                if (inet_ntop(AF_INET, &sin->sin_addr, buf, sizeof buf)) {
                    std::string s = buf;
                    if (std::find(out.begin(), out.end(), s) == out.end())
                        out.push_back(s);
                }
            }
            freeaddrinfo(res);
        }
        // A failed lookup delivers an empty list, so the caller need not sit out the time-out.
        promise->set_value(std::move(out));
    }).detach();
    if (future.wait_for(std::chrono::milliseconds(timeoutMs)) != std::future_status::ready)
        return {};
    return future.get();
}

TServerConnection::TServerConnection() {
    IgnoreSigPipe();
}

TServerConnection::~TServerConnection() {
    // The reader thread may still hold a share of the channel; this wakes it so that it can let
    // go.
    if (m_channel)
        m_channel->Shutdown();
}

bool TServerConnection::Connect(int timeoutMs) {
    m_error.clear();
    // Reached when an event handler calls Connect while RunAside is still inside an earlier one.
    if (m_busy) {
        m_error = "a connect is under way";
        return false;
    }
    if (m_channel) {
        m_channel->Shutdown();
        m_channel.reset();
    }
    // An unfinished line of the last connection must not be joined to the first line of the new
    // one.
    m_splitter = TLineSplitter();
    m_lines.clear();
    if (OnStatus)
        OnStatus(TConnectionStatus::Resolving);
    // The lookup, the TCP connect and the TLS handshake run aside, so a server that accepts and then
    // stalls does not freeze the window; the deadline is the same.
    const std::string host = m_host;
    // The worker gets copies, since a handler running meanwhile may call the setters.
    const int port = m_port;
    const bool useTls = m_useTls;
    std::atomic<bool> resolved{false};
    bool statusConnecting = false;
    std::string error;
    std::shared_ptr<TSocketChannel> channel;
    m_busy = true;
    m_cancel = false;
    RunAside([&] { channel = Open(host, port, useTls, timeoutMs, resolved, error); },
             [&] {
                 // The worker only sets the flag; the callback runs here, on the calling thread,
                 // and once.
                 if (resolved && !statusConnecting) {
                     statusConnecting = true;
                     if (OnStatus)
                         OnStatus(TConnectionStatus::Connecting);
                 }
             });
    m_busy = false;
    {
        std::lock_guard<std::mutex> g(m_openingLock);
        m_opening.reset();
    }
    // A Disconnect may come after the handshake has succeeded but before control is back here; the
    // finished channel is then dropped.
    if (channel && m_cancel) {
        channel->Shutdown();
        channel.reset();
        error = "cancelled";
    }
    m_error = error;
    if (!channel)
        return false;
    // A quick connect, or one run inline, may end without a tick having seen the flag. Reporting
    // it now keeps the order Resolving, Connecting, Connected.
    if (!statusConnecting && OnStatus)
        OnStatus(TConnectionStatus::Connecting);
    // Set before the callbacks, so that OnConnected can already write.
    m_channel = channel;
    if (OnStatus)
        OnStatus(TConnectionStatus::Connected);
    if (OnConnected)
        OnConnected();
    return true;
}

// Tries the addresses in turn under one deadline and returns the first that connects, with its
// handshake done if asked. Null means failure.
std::shared_ptr<TSocketChannel> TServerConnection::Open(const std::string& host, int port, bool useTls,
                                                        int timeoutMs, std::atomic<bool>& resolved,
                                                        std::string& error) {
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::vector<std::string> addresses = ResolveIPv4(host, RemainingMs(deadline));
    if (addresses.empty()) {
        error = "cannot resolve " + host;
        return nullptr;
    }
    if (port <= 0 || port > 65535) {
        error = "bad port";
        return nullptr;
    }
    resolved = true;
    int fd = -1;
    for (const std::string& addr : addresses) {
        if (m_cancel) {
            error = "cancelled";
            return nullptr;
        }
        sockaddr_in sin{};
        sin.sin_family = AF_INET;
        sin.sin_port = htons(static_cast<uint16_t>(port));
        inet_pton(AF_INET, addr.c_str(), &sin.sin_addr);
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            error = strerror(errno);
            return nullptr;
        }
        int r = ::connect(fd, reinterpret_cast<sockaddr*>(&sin), sizeof sin);
        // Normal for a non-blocking socket. Writability then says only that the attempt has ended;
        // SO_ERROR tells whether it succeeded.
        if (r < 0 && errno == EINPROGRESS) {
            pollfd p{fd, POLLOUT, 0};
            int pr;
            do
                pr = ::poll(&p, 1, RemainingMs(deadline));
            while (pr < 0 && errno == EINTR);
            if (pr <= 0) {
                error = "connect timed out";
                ::close(fd);
                fd = -1;
                if (RemainingMs(deadline) == 0)
                    return nullptr;
                continue;
            }
            int soerr = 0;
            socklen_t len = sizeof soerr;
            getsockopt(fd, SOL_SOCKET, SO_ERROR, &soerr, &len);
            r = soerr ? -1 : 0;
            // Puts the delayed failure where an immediate one would be, so the strerror below
            // serves both.
            errno = soerr;
        }
        if (r == 0)
            break;
        error = strerror(errno);
        ::close(fd);
        fd = -1;
    }
    if (fd < 0)
        return nullptr;
    int one = 1;
    // IRC lines are short; without this they could be held back to be merged with later ones.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    auto channel = std::make_shared<TSocketChannel>(fd);
    {
        // Disconnect meanwhile wakes the handshake through the channel.
        std::lock_guard<std::mutex> g(m_openingLock);
        // Published before m_cancel is read, while Disconnect sets m_cancel before it looks here.
        // Whichever comes first, either Disconnect finds the channel or the test below sees the
        // cancel.
        m_opening = channel;
    }
    if (m_cancel || (useTls && !channel->StartTls(host, RemainingMs(deadline), error, m_clientCert))) {
        channel->Shutdown();
        return nullptr;
    }
    return channel;
}

bool TServerConnection::StartTls(const std::string& peerName, int timeoutMs) {
    if (!m_channel)
        return false;
    if (!m_channel->Pending.empty()) {
        // Bytes after the proxy's reply and before the handshake cannot belong to a TLS server.
        m_error = "unexpected data before the TLS handshake";
        return false;
    }
    if (m_busy) {
        m_error = "a connect is under way";
        return false;
    }
    // As in Connect: the handshake runs aside, the window goes on.
    std::shared_ptr<TSocketChannel> channel = m_channel;
    // The local share of the channel keeps it alive if a handler disconnects and resets m_channel
    // during the handshake.
    std::string error;
    bool ok = false;
    m_busy = true;
    m_cancel = false;
    {
        std::lock_guard<std::mutex> g(m_openingLock);
        m_opening = channel;
    }
    RunAside([&] { ok = channel->StartTls(peerName, timeoutMs, error, m_clientCert); }, nullptr);
    m_busy = false;
    {
        std::lock_guard<std::mutex> g(m_openingLock);
        m_opening.reset();
    }
    m_error = error;
    // A handler may have cancelled or replaced the connection while events ran, so a good
    // handshake alone is not enough. On false the channel is left for the caller to disconnect.
    return ok && !m_cancel && m_channel == channel;
}

void TServerConnection::Disconnect() {
    if (m_busy) {
        // Set before the lock is taken: Open relies on this order to notice a cancel that comes
        // before its channel is published.
        m_cancel = true;
        std::lock_guard<std::mutex> g(m_openingLock);
        if (m_opening)
            m_opening->Shutdown();
    }
    if (m_channel) {
        m_channel->Shutdown();
        m_channel.reset();
    }
    if (OnStatus)
        OnStatus(TConnectionStatus::Disconnected);
    if (OnDisconnected)
        OnDisconnected();
}

bool TServerConnection::WriteBytes(const std::string& bytes) {
    if (!Connected())
        return false;
    return m_channel->Write(bytes.data(), bytes.size(), WriteTimeoutMs);
}

bool TServerConnection::WriteLine(const std::string& line) {
    return WriteBytes(line + "\r\n");
}

// Does a single read, so a longer message may arrive in parts and the caller has to collect them.
// The result does not tell a time-out from a close.
std::string TServerConnection::ReadAvailable(int timeoutMs) {
    std::string buf;
    if (!Connected())
        return buf;
    m_channel->Read(buf, timeoutMs);
    return buf;
}

// Takes no lock, so it belongs before a reader thread starts on the channel.
void TServerConnection::Unread(const std::string& bytes) {
    if (m_channel)
        m_channel->Pending.insert(0, bytes);
}

// Lines already split are handed out first, even after the connection has closed. A chunk may hold
// no LF, or several; the loop reads on for the former and m_lines keeps the surplus of the latter.
bool TServerConnection::ReadLine(std::string& line, int timeoutMs) {
    auto deadline =
        timeoutMs < 0 ? Clock::time_point::max() : Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (m_lines.empty()) {
        if (!Connected())
            return false;
        std::string buf;
        auto r = m_channel->Read(buf, timeoutMs < 0 ? -1 : RemainingMs(deadline));
        if (r != TSocketChannel::TReadResult::Data)
            return false;
        m_splitter.Feed(buf.data(), buf.size(), m_lines);
    }
    line = std::move(m_lines.front());
    m_lines.erase(m_lines.begin());
    return true;
}

bool TServerConnection::CheckAlive() {
    return Connected() && !m_channel->PeerClosed();
}
