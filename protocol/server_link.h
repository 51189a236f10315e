#pragma once
// The server connection as the rest of the client sees it: connect and disconnect commands, the
// line writer, the connected test.
#include <functional>
#include <string>

class TClient;

class TServerLink {
public:
    explicit TServerLink(TClient& client) : m_client(client) {}
    virtual ~TServerLink() = default;

    // Writes one protocol line; CR, LF and NUL inside it are removed, CR LF is appended.
    // Returns false when there is no connection or the write failed.
    bool WriteLine(const std::string& line);
    bool IsConnected() const;
    // While on, the keep-alive ping runs every 30 s whatever PingServer says (an open DCC question).
    void SetKeepAliveOverride(bool on) { m_keepAliveOverride = on; }
    bool KeepAliveOverride() const { return m_keepAliveOverride; }

    // Tests replace the socket by a sink that receives every line as it would go out (without CR LF).
    using Sink = std::function<bool(const std::string&)>;
    void SetTestSink(Sink sink) { m_sink = std::move(sink); }

protected:
    TClient& m_client;
    Sink m_sink;
    bool m_keepAliveOverride = false;
};

// Removes CR, LF and NUL so that no outside text can start a second command.
std::string CleanProtocolLine(const std::string& line);
