#pragma once
// The client's one TCP connection to an IRC server (or to the SOCKS5 proxy in front of it), with an
// optional TLS layer over OpenSSL. The socket stays non-blocking for its whole life: every wait is a
// poll() with a deadline, so no call hangs longer than its time-out, and the reader thread can be
// woken by Disconnect.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

typedef struct ssl_st SSL;
typedef struct ssl_ctx_st SSL_CTX;

// Longest line the reader hands over; the rest of a longer line, up to its LF, is dropped.
inline constexpr size_t kMaxLineLength = 16384;

// Splits a byte stream into lines at LF; a CR just before the LF is dropped. A line longer than
// kMaxLineLength is cut there and the bytes up to its LF are discarded.
// Example: "PING :a\r\nPRIV" -> lines {"PING :a"}, "PRIV" kept for the next chunk.
class TLineSplitter {
public:
    void Feed(const char* data, size_t size, std::vector<std::string>& lines);
    // Bytes kept for an unfinished line.
    const std::string& Partial() const { return m_partial; }

private:
    std::string m_partial;
    bool m_discarding = false;
};

// The socket and its TLS session. Shared by the connection and the reader thread, so the file
// descriptor is closed only when both have let go of it (never reused under a polling reader).
class TSocketChannel {
public:
    TSocketChannel(int fd);
    ~TSocketChannel();
    TSocketChannel(const TSocketChannel&) = delete;
    TSocketChannel& operator=(const TSocketChannel&) = delete;

    enum class TReadResult { Data, Closed, Error, TimedOut, Woken };

    // Waits up to timeoutMs (-1: no limit) for data and reads what is there into buf.
    TReadResult Read(std::string& buf, int timeoutMs);
    bool Write(const char* data, size_t size, int timeoutMs);
    // Without waiting: has the peer closed or reset the connection?
    bool PeerClosed();
    // Wakes a waiting reader and makes every further operation fail.
    void Shutdown();
    bool IsShut() const { return m_shut.load(); }
    // Sleeps until woken or until timeoutMs has passed.
    void WaitWake(int timeoutMs);

    // TLS handshake with chain and host-name verification; peerName is a DNS name or an address.
    // clientCert, when not empty, names a PEM file holding the client's certificate and its key.
    bool StartTls(const std::string& peerName, int timeoutMs, std::string& error,
                  const std::string& clientCert = {});
    bool UsesTls() const { return m_ssl != nullptr; }
    int Fd() const { return m_fd; }

    // Bytes read but not yet consumed (a SOCKS reply followed by the server's first bytes).
    std::string Pending;

private:
    // Waits for the events on the socket or the wake descriptor; false on time-out or wake.
    bool WaitFor(short events, int timeoutMs, bool& woken);

    int m_fd = -1;
    int m_wakeFd = -1;
    std::atomic<bool> m_shut{false};
    SSL_CTX* m_ctx = nullptr;
    SSL* m_ssl = nullptr;
    // Serialises SSL_read and SSL_write of the reader and the main thread.
    std::mutex m_tlsLock;
};

enum class TConnectionStatus { Resolving, Connecting, Connected, Disconnected };

class TServerConnection {
public:
    TServerConnection();
    ~TServerConnection();

    void SetHost(const std::string& host) { m_host = host; }
    void SetPort(int port) { m_port = port; }
    void SetUseTls(bool on) { m_useTls = on; }
    // A PEM file with the client certificate and its key, offered in every TLS handshake; empty: none.
    void SetClientCertificate(const std::string& pemFile) { m_clientCert = pemFile; }
    bool UsesTls() const { return m_useTls; }
    const std::string& Host() const { return m_host; }
    int Port() const { return m_port; }

    std::function<void(TConnectionStatus)> OnStatus;
    // Runs inside Connect once the connection (and its TLS session) stands.
    std::function<void()> OnConnected;
    // Runs on every Disconnect, also when no connection was open.
    std::function<void()> OnDisconnected;

    // Resolves, connects and, with TLS, shakes hands, all within timeoutMs, on a thread of its own
    // while the calling (main) thread goes on with its events, user input excepted. False on failure,
    // with the reason in LastError(). A Disconnect meanwhile cancels it.
    bool Connect(int timeoutMs);
    // TLS on the open connection (after a proxy has opened the tunnel).
    bool StartTls(const std::string& peerName, int timeoutMs);
    void Disconnect();
    bool Connected() const { return m_channel && !m_channel->IsShut(); }

    bool WriteBytes(const std::string& bytes);
    // Adds CR LF.
    bool WriteLine(const std::string& line);
    // Waits up to timeoutMs for data; returns every byte received so far (empty on time-out or close).
    std::string ReadAvailable(int timeoutMs);
    // Puts bytes back in front of what the next read returns.
    void Unread(const std::string& bytes);
    // Reads one line up to LF (without it and a CR before it); false on close, error or time-out.
    bool ReadLine(std::string& line, int timeoutMs);
    // Without waiting: false once the peer has closed the connection.
    bool CheckAlive();

    std::shared_ptr<TSocketChannel> Channel() const { return m_channel; }
    const std::string& LastError() const { return m_error; }
    // How long a main-thread write may wait for room in the socket buffer.
    int WriteTimeoutMs = 15000;

private:
    // The lookup, connect and handshake of Connect, on the worker thread.
    std::shared_ptr<TSocketChannel> Open(const std::string& host, int port, bool useTls, int timeoutMs,
                                         std::atomic<bool>& resolved, std::string& error);

    std::string m_host;
    int m_port = 0;
    bool m_useTls = false;
    std::string m_clientCert;
    std::string m_error;
    std::shared_ptr<TSocketChannel> m_channel;
    TLineSplitter m_splitter;
    std::vector<std::string> m_lines;
    // A connect or handshake is running aside; the channel it is opening, for Disconnect to wake.
    bool m_busy = false;
    std::atomic<bool> m_cancel{false};
    std::mutex m_openingLock;
    std::shared_ptr<TSocketChannel> m_opening;
};

// IPv4 addresses of a host name, first found first, within timeoutMs; empty when it cannot be
// resolved. A dotted address resolves to itself without any lookup.
std::vector<std::string> ResolveIPv4(const std::string& host, int timeoutMs);
