#pragma once
// The server connection as the rest of the client sees it: the Connect/Disconnect command, the
// proxy exchange and registration, the reader thread, the disconnection handling, the reconnect
// countdown, the connection check and keep-alive timers, and the line writer.
#include "protocol/protocol_env.h"
#include "protocol/server_connection.h"
#include "text/protocol_line.h"

#include <QObject>
#include <QTimer>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class TServerReader;
class TIdle;
class TAway;
class TCapNegotiation;
class TStsPolicies;

class TServerLink {
public:
    TServerLink(IProtocolNeeds& needs, TSettings& settings, TConnectionState& state, TChatWindows& windows,
                TLanguageTexts& language);
    virtual ~TServerLink();

    // Writes one protocol line; CR, LF and NUL inside it are removed, CR LF is appended.
    // Returns false when there is no connection or the write failed; a failed write closes the
    // connection from the event loop (the disconnection handling follows).
    bool WriteLine(const std::string& line);
    bool IsConnected() const;
    // While on, the keep-alive ping runs every 30 s whatever PingServer says (an open DCC question).
    // (The interval is 30000 ms while on and goes back to what it was after.)
    void SetKeepAliveOverride(bool on);
    bool KeepAliveOverride() const { return m_keepAliveOverride; }

    // Tests replace the socket by a sink that receives every line as it would go out (without CR LF).
    using Sink = std::function<bool(const std::string&)>;
    void SetTestSink(Sink sink) { m_sink = std::move(sink); }

    // The "Connect" / "Disconnect" command (menu item, toolbar button, AutoConnect, countdown end).
    void Connect1Click();
    // Opens a connection now (the connect branch of the command).
    void ConnectNow();
    // Ends the connection; the disconnection handling runs (also when nothing was open).
    void Disconnect();
    // After a QUIT: waits up to timeoutMs until the server sends something or closes, letting
    // the user interface run meanwhile (not while a plugin is busy); what arrives is discarded.
    void WaitForServer(int timeoutMs);
    // At exit: QUIT with QuitMessage (when sendQuit), the wait for the server, then disconnect.
    void CloseForExit(bool sendQuit);
    // Stops the reader; it delivers nothing more.
    void StopReader();

    // One tick of the keep-alive timer.
    void KeepAlivePing();
    // One tick of the reconnect countdown; public so the timer's behaviour can be driven directly.
    void CountdownTick();
    // One tick of the connection check.
    void ConnectionCheck();

    bool CountdownRunning() const { return m_countdownTimer->isActive(); }
    void SetCountdownInterval(int ms) { m_countdownTimer->setInterval(ms); }
    QTimer* KeepAliveTimer() { return m_pingTimer; }
    QTimer* CountdownTimer() { return m_countdownTimer; }
    QTimer* CheckTimer() { return m_checkTimer; }

    // Draws the countdown number into the server window's view; 0 erases it. Set by the Qt layer.
    std::function<void(int number)> CountdownPainter;
    // Time allowed for the whole proxy exchange (each reply is awaited within it).
    int SocksTimeoutMs = 15000;
    int ConnectTimeoutMs = 15000;
    // How long the capability negotiation (and SASL) may hold the registration; -1: ConnectTimeoutMs.
    int CapTimeoutMs = -1;
    // The file of the STS policies; until set, the one in the data directory.
    void SetStsPolicyFile(const QString& file);
    TStsPolicies& StsPolicies();
    TCapNegotiation& Capabilities() { return *m_caps; }

    TServerConnection& Connection() { return m_conn; }
    TIdle& Idle() { return *m_idle; }
    TAway& Away() { return *m_away; }
    // Lines handed over by readers since start-up (main thread).
    unsigned LinesReceived() const { return m_linesReceived; }
    // The current reader, or nullptr.
    TServerReader* Reader() { return m_reader.get(); }

protected:
    TProtocolEnv m_env;
    Sink m_sink;
    bool m_keepAliveOverride = false;
    int m_savedPingInterval = 0;

private:
    // Disconnects from the event loop, once the caller's own work is done.
    void DisconnectLater();
    void OnStatus(TConnectionStatus status);
    // The "connected" handling: proxy exchange, keep-alive, registration. False when the
    // connection has to be given up (TLS through the proxy failed).
    bool ConnectedHandling();
    // True when the tunnel stands; false after a proxy failure (line shown, connection kept).
    bool SocksExchange(bool& fatal);
    void DisconnectionHandling();
    void StartReader();
    void ReapReaders(bool all);
    void ShowServerLine(const std::string& text);
    // The capability negotiation's share of a received line; true when it took the line.
    bool NegotiationLine(const std::string& line);
    // Where the next connection goes: the server entry, moved to TLS by an STS policy.
    bool ChooseTarget();
    void SetPanel1(const std::string& text);
    std::string Slot(int slot) const;

    TServerConnection m_conn;
    QObject m_receiver;
    QTimer* m_pingTimer;
    QTimer* m_countdownTimer;
    QTimer* m_checkTimer;
    std::unique_ptr<TServerReader> m_reader;
    std::vector<std::unique_ptr<TServerReader>> m_retired;
    std::unique_ptr<TAway> m_away;
    std::unique_ptr<TIdle> m_idle;
    bool m_inConnect = false;
    bool m_disconnectQueued = false;
    bool m_discardIncoming = false;
    unsigned m_linesReceived = 0;
    int m_appliedPriority = 0;
    std::unique_ptr<TCapNegotiation> m_caps;
    std::unique_ptr<TStsPolicies> m_sts;
    bool m_stsFileSet = false;
    // Hosts a plain connection was told to leave for TLS, with the port, for this run.
    std::map<std::string, int> m_stsUpgrades;
    bool m_stsReconnect = false;
    QTimer* m_capTimer;
    std::string m_targetHost;
    int m_targetPort = 0;
    bool m_targetTls = false;
};

// Dotted address or host name -> dotted IPv4 address; the argument unchanged when it cannot be
// resolved.
std::string ResolveHost(const std::string& host);
// "10.0.0.1" -> 0x0A000001 (first octet in the high byte); "1.2.3" -> 0x01020300; 0 for "",
// "256.1.1.1", "1.2.3.4.5" or any other character.
uint32_t ParseIPv4(const std::string& text);
// Text appended to "SOCKS request error" for a reply code: 5 -> ": connection refused"; 10 -> "".
std::string SocksReplyText(int code);
// Nine pseudo-random decimal digits.
std::string RandomDigits();

// SOCKS5 messages (RFC 1928, RFC 1929).
std::string SocksGreeting(int method);
// User name and password are cut to 255 bytes, the most a length byte can announce.
std::string SocksAuthRequest(const std::string& user, const std::string& pass);
std::string SocksConnectRequest(uint32_t address, int port);
// Length of a complete connect reply judged from its first bytes (0 while too short to tell).
size_t SocksConnectReplyLength(const std::string& reply);
