/*
 * Runs a server connection from the choice of target to the clean-up after it closes. ConnectNow
 * picks host, port and TLS through ChooseTarget, opens m_conn, lets ConnectedHandling do the proxy
 * exchange and the IRC registration, and then starts the reader thread. Received lines pass
 * NegotiationLine before they are dispatched. A close ends in m_conn.Disconnect, whose callback
 * DisconnectionHandling resets the shared connection state and arranges any reconnection. Handlers
 * in the middle of their work queue the disconnect instead of calling it directly.
 */
#include "protocol/server_link.h"

#include "config/charset.h"
#include "protocol/away.h"
#include "protocol/capabilities.h"
#include "protocol/connect_failure.h"
#include "protocol/idle.h"
#include "protocol/irc_line.h"
#include "protocol/reader_thread.h"
#include "protocol/sts_policy.h"
#include "protocol/whois_replies.h"
#include "text/text_util.h"
#include "text/utf8.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QRandomGenerator>

#include <chrono>

uint32_t ParseIPv4(const std::string& text) {
    uint32_t bytes[4] = {0, 0, 0, 0};
    int index = 0;
    if (text.empty())
        return 0;
    for (char c : text) {
        if (c == '.') {
            if (++index > 3)
                return 0;
        } else if (c >= '0' && c <= '9') {
            bytes[index] = bytes[index] * 10 + static_cast<uint32_t>(c - '0');
            // Tested after each digit, so the value before this test is at most 2559 and cannot
            // overflow.
            if (bytes[index] >= 256)
                return 0;
        } else {
            return 0;
        }
    }
    return bytes[0] << 24 | bytes[1] << 16 | bytes[2] << 8 | bytes[3];
}

// Blocks for up to 15 seconds on a name. When the lookup fails the name comes back unchanged, for
// which ParseIPv4 then gives 0.
std::string ResolveHost(const std::string& host) {
    if (ParseIPv4(host) != 0)
        return host;
    std::vector<std::string> found = ResolveIPv4(host, 15000);
    return found.empty() ? host : found.front();
}

// The text starts with ": " so that it can be appended to a message as it is. Unknown codes, and
// the -1 that stands for a reply cut short, add nothing.
std::string SocksReplyText(int code) {
    switch (code) {
    case 1:
        return ": general SOCKS server failure";
    case 2:
        return ": connection not allowed by ruleset";
    case 3:
        return ": network unreachable";
    case 4:
        return ": host unreachable";
    case 5:
        return ": connection refused";
    case 6:
        return ": TTL expired";
    case 7:
        return ": command not supported";
    case 8:
        return ": address type not supported";
    case 9:
        return ": to X'FF' unassigned";
    default:
        return "";
    }
}

// Leading zeros can occur, so the result is to be compared as text, not as a number.
std::string RandomDigits() {
    std::string s(9, '0');
    for (char& c : s)
        c = static_cast<char>('0' + QRandomGenerator::global()->bounded(10));
    return s;
}

std::string SocksGreeting(int method) {
    // Protocol version 5, one method offered, and that method: 0 for no authentication, 2 for user
    // and password. Built from a list of characters, so the zero byte of method 0 is kept.
    return std::string{5, 1, static_cast<char>(method)};
}

// Each field is preceded by its length in one byte: "ann" and "pw" give 1, 3, "ann", 2, "pw".
std::string SocksAuthRequest(const std::string& user, const std::string& pass) {
    // The proxy takes 255 bytes at most; a cut never leaves half a character.
    std::string u = Utf8FitBytes(user, 255), p = Utf8FitBytes(pass, 255);
    std::string m;
    m.push_back(1);
    m.push_back(static_cast<char>(u.size()));
    m += u;
    m.push_back(static_cast<char>(p.size()));
    m += p;
    return m;
}

std::string SocksConnectRequest(uint32_t address, int port) {
    std::string m = {5, 1, 0, 1};
    m.push_back(static_cast<char>(address >> 24));
    m.push_back(static_cast<char>(address >> 16));
    m.push_back(static_cast<char>(address >> 8));
    m.push_back(static_cast<char>(address));
    m.push_back(static_cast<char>((port >> 8) & 0xFF));
    m.push_back(static_cast<char>(port & 0xFF));
    return m;
}

// The length depends on the address type in the fourth byte, and 0 means that too little has
// arrived to tell. A name of 11 bytes gives 4 + 1 + 11 + 2 = 18; the cast keeps a length above 127
// from turning negative.
size_t SocksConnectReplyLength(const std::string& reply) {
    if (reply.size() < 4)
        return 0;
    switch (static_cast<unsigned char>(reply[3])) {
    case 1:
        return 4 + 4 + 2;
    case 4:
        return 4 + 16 + 2;
    case 3:
        return reply.size() < 5 ? 0 : 4 + 1 + static_cast<unsigned char>(reply[4]) + 2;
    default:
        return 4 + 4 + 2;
    }
}

namespace {

using Clock = std::chrono::steady_clock;

// Clamped because the channel's Read takes a negative time-out as "no limit".
int LeftMs(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left < 0 ? 0 : static_cast<int>(left);
}

// "host:port" -> host and port; false when the port part is not a number.
bool SplitEndpoint(const std::string& endpoint, std::string& host, int& port) {
    size_t colon = endpoint.find(':');
    // Without a colon this is the whole text, so host is set even when the function returns false.
    host = endpoint.substr(0, colon);
    if (colon == std::string::npos)
        return false;
    return TryStrToInt(endpoint.substr(colon + 1), port);
}

QThread::Priority ToQt(TReaderPriority p) {
    return p == TReaderPriority::Lowest ? QThread::LowestPriority : QThread::LowPriority;
}

} // namespace

TServerLink::TServerLink(IProtocolNeeds& needs, TSettings& settings, TConnectionState& state,
                         TChatWindows& windows, TLanguageTexts& language)
    : m_env(needs, settings, state, windows, language), m_pingTimer(new QTimer(&m_receiver)),
      m_countdownTimer(new QTimer(&m_receiver)), m_checkTimer(new QTimer(&m_receiver)),
      m_away(std::make_unique<TAway>(needs, settings, state)),
      m_idle(std::make_unique<TIdle>(needs, settings, state, windows, language, *m_away)),
      m_sts(std::make_unique<TStsPolicies>()), m_capTimer(new QTimer(&m_receiver)) {
    // m_caps decides about capabilities and login but reaches the connection, the window and the
    // policy store only through these callbacks, which run while it is handling a line or a
    // time-out.
    TCapNegotiation::TActions actions;
    actions.Send = [this](const std::string& line) { WriteLine(line); };
    actions.Show = [this](const std::string& text) {
        // The colour follows from the wording, so a failure message must contain "failed" or
        // "aborted" to be shown as one.
        bool failure = text.find("failed") != std::string::npos || text.find("aborted") != std::string::npos;
        ShowServerLine(Slot(failure ? SlotCode400 : SlotCode300) + "*** " + text);
    };
    actions.Disconnect = [this] {
        m_env.State().UserDisconnect = true; // a refused login would only be refused again
        DisconnectLater();
    };
    actions.StsUpgrade = [this](int port) {
        // The reconnect runs ChooseTarget again, which finds the port here. The key is in lower
        // case so that the spelling of the host does not matter.
        m_stsUpgrades[LowerCase(m_targetHost)] = port;
        m_stsReconnect = true;
        DisconnectLater();
    };
    actions.StsPolicy = [this](long long duration) {
        StsPolicies().Store(m_targetHost, m_targetPort, duration, QDateTime::currentSecsSinceEpoch());
        // A duration of 0 withdraws the policy. The entry of this session must go too, or
        // ChooseTarget would still pick TLS because of it.
        if (duration <= 0) {
            m_stsUpgrades.erase(LowerCase(m_targetHost));
            ShowServerLine(Slot(SlotCode300) + "*** STS policy for " + m_targetHost + " removed");
        }
    };
    m_caps = std::make_unique<TCapNegotiation>(m_env, std::move(actions));
    m_capTimer->setSingleShot(true);
    QObject::connect(m_capTimer, &QTimer::timeout, [this] {
        // The negotiation may have ended, or the connection closed, by the time the timer fires.
        if (m_env.State().Connected && m_caps->Pending())
            m_caps->TimeOut();
    });
    m_conn.OnStatus = [this](TConnectionStatus s) { OnStatus(s); };
    // Hooked to the connection itself, so the clean-up also runs when ConnectNow gives up on an
    // attempt and disconnects m_conn directly.
    m_conn.OnDisconnected = [this] { DisconnectionHandling(); };
    QObject::connect(m_pingTimer, &QTimer::timeout, [this] { KeepAlivePing(); });
    m_countdownTimer->setInterval(1000);
    QObject::connect(m_countdownTimer, &QTimer::timeout, [this] { CountdownTick(); });
    m_checkTimer->setInterval(2000);
    QObject::connect(m_checkTimer, &QTimer::timeout, [this] { ConnectionCheck(); });
    m_checkTimer->start();
}

// Used by the negotiation callbacks, which must not have the connection torn down while they are
// still running. Connected is tested when the call runs, as the connection may have closed by
// then.
void TServerLink::DisconnectLater() {
    QMetaObject::invokeMethod(
        &m_receiver,
        [this] {
            if (m_env.State().Connected)
                Disconnect();
        },
        Qt::QueuedConnection);
}

TServerLink::~TServerLink() {
    // Timers first, so that none fires during the wait for the threads. That wait is needed
    // because the readers' callbacks refer to this object.
    m_capTimer->stop();
    m_pingTimer->stop();
    m_countdownTimer->stop();
    m_checkTimer->stop();
    StopReader();
    ReapReaders(true);
}

bool TServerLink::IsConnected() const {
    // With a sink set, lines go to it and no socket is needed, so the link counts as connected.
    if (m_sink)
        return true;
    return m_conn.Connected();
}

bool TServerLink::WriteLine(const std::string& line) {
    std::string clean = CleanProtocolLine(line);
    if (m_env.Windows().Count() > 0)
        NoteRequestWindow(m_env.State(), clean, m_env.Windows().Active().WindowName);
    if (m_sink)
        return m_sink(clean);
    if (!m_conn.Connected())
        return false;
    if (m_conn.WriteLine(clean))
        return true;
    // A socket error of a write closes the connection, from the event loop so that the caller
    // (often a handler in the middle of its work) does not see its windows vanish under it.
    if (!m_disconnectQueued) {
        // Several writes may fail before the event loop runs again; the flag makes them share one
        // queued disconnect.
        m_disconnectQueued = true;
        QMetaObject::invokeMethod(
            &m_receiver,
            [this] {
                m_disconnectQueued = false;
                if (m_env.State().Connected)
                    Disconnect();
            },
            Qt::QueuedConnection);
    }
    return false;
}

// Gives the colour prefix of a shown line. The slot must be a valid index into ActiveColors, as it
// is not checked here.
std::string TServerLink::Slot(int slot) const {
    const auto& colors = m_env.Settings().ActiveColors;
    return ":" + colors[static_cast<size_t>(slot)] + ":";
}

void TServerLink::ShowServerLine(const std::string& text) {
    m_env.Needs().ShowLine(m_env.ServerWindowName(), text);
}

void TServerLink::SetPanel1(const std::string& text) {
    m_env.Needs().SetStatusText(1, text);
}

// One button, three meanings by state: stop a running countdown, disconnect, or connect. Stopping
// the countdown does nothing else; connecting then takes another click.
void TServerLink::Connect1Click() {
    auto& st = m_env.State();
    if (m_inConnect)
        return; // a click while the connect itself lets events run
    if (m_countdownTimer->isActive() && st.ReconnectCountdown > 0) {
        m_countdownTimer->stop();
        st.ReconnectCountdown = 0;
        if (CountdownPainter)
            CountdownPainter(0);
        return;
    }
    if (st.Connected) {
        // Set first, because DisconnectionHandling reads it during the call below to decide
        // against a reconnection, and then clears it.
        st.UserDisconnect = true;
        Disconnect();
        return;
    }
    ConnectNow();
}

void TServerLink::ConnectNow() {
    if (m_inConnect || m_env.State().Connected)
        return;
    // Clears the flag on every way out, including the early returns; a flag left set would block
    // all later connects.
    struct Guard {
        bool& flag;
        ~Guard() { flag = false; }
    } guard{m_inConnect};
    m_inConnect = true;

    auto& st = m_env.State();
    auto& s = m_env.Settings();
    ReapReaders(false);
    st.CtcpPingCookie = RandomDigits();
    SetPanel1(" " + m_env.Text("Hints", 12, "Connecting..."));
    m_env.Needs().RepaintWindow();

    std::string endpoint;
    if (s.EnableSocks) {
        endpoint = NormalizeServerAddress(s.SocksHost);
        // Tells ConnectedHandling to talk to the proxy first. It stays set until the exchange has
        // succeeded, and StartReader passes it on to the reader.
        st.SocksNegotiating = true;
    } else {
        endpoint = s.ActiveServerEntry();
        st.SocksNegotiating = false;
    }
    std::string host;
    int port = 0;
    if (!SplitEndpoint(endpoint, host, port) || !ChooseTarget())
        return; // nothing is shown; the idle step puts the status text back
    // ChooseTarget may have moved the port to the one of an STS policy. Through a proxy, port
    // remains the proxy's own and the target's goes into the SOCKS request.
    if (!s.EnableSocks)
        port = m_targetPort;
    m_conn.SetHost(host);
    m_conn.SetPort(port);
    // Through a proxy the TLS session is with the server at the end of the tunnel, not the proxy.
    m_conn.SetUseTls(m_targetTls && !s.EnableSocks);
    m_conn.SetClientCertificate(s.ClientCert);
    m_env.Needs().ProcessEvents();

    // A failed connect and a failed start of the session share one clean-up. The reason is copied
    // before Disconnect runs its callbacks.
    if (!m_conn.Connect(ConnectTimeoutMs) || !ConnectedHandling()) {
        const std::string reason = m_conn.LastError();
        m_conn.Disconnect();
        // Said after the disconnection line, which the disconnect above shows.
        std::string why = ConnectFailureText(reason, s.UseSSL, m_conn.Host(), m_conn.Port());
        if (!why.empty())
            ShowServerLine(Slot(SlotCode400) + "*** " + why);
        return;
    }
    // Set before StartReader, which starts the thread with this priority.
    st.ReaderPriority = TReaderPriority::Lower;
    // Started last: until now the SOCKS replies are read on this thread, and a second reader on
    // the channel would take bytes from them.
    StartReader();
    m_env.Needs().SetPluginQueueActive(true);
}

void TServerLink::OnStatus(TConnectionStatus status) {
    // The other two states are dealt with in ConnectedHandling and DisconnectionHandling.
    if (status != TConnectionStatus::Resolving && status != TConnectionStatus::Connecting)
        return;
    m_env.State().Connecting = true;
    m_env.Needs().SetBusyCursor(true);
    m_env.Needs().RepaintWindow();
}

// Greeting, optional login, connect request: each step needs the reply to the one before, and all
// replies share one deadline. On false, fatal tells a target without a usable port from a refusal
// that has already been shown.
bool TServerLink::SocksExchange(bool& fatal) {
    auto& s = m_env.Settings();
    auto& host = m_env.Needs();
    fatal = false;
    auto deadline = Clock::now() + std::chrono::milliseconds(SocksTimeoutMs);

    int method = s.EnableSocksAuth ? 2 : 0;
    m_conn.WriteBytes(SocksGreeting(method));
    std::string reply = m_conn.ReadAvailable(LeftMs(deadline));
    // The proxy must name the method that was offered; a refusal is 0xFF, which the cast keeps
    // from comparing as -1.
    if (reply.size() < 2 || static_cast<unsigned char>(reply[1]) != method) {
        ShowServerLine(Slot(SlotCode400) +
                       "***SOCKS negotiation error: requested method is not supported***");
        host.SetBusyCursor(false);
        return false;
    }
    if (method == 2) {
        m_conn.WriteBytes(SocksAuthRequest(s.SocksUser, s.SocksPass));
        reply = m_conn.ReadAvailable(LeftMs(deadline));
        if (reply.size() < 2 || reply[1] != 0) {
            ShowServerLine(Slot(SlotCode400) + "***SOCKS authentication error***");
            host.SetBusyCursor(false);
            return false;
        }
        ShowServerLine(Slot(SlotCode200) + "***SOCKS authentication passed***");
    }

    const std::string& serverHost = m_targetHost;
    const int serverPort = m_targetPort;
    // ChooseTarget leaves 0 here when the server entry has no readable port.
    if (serverPort == 0) {
        fatal = true;
        return false;
    }
    // The name is looked up on this side, since the request carries an IPv4 address and not a
    // name.
    uint32_t address = ParseIPv4(ResolveHost(serverHost));
    m_conn.WriteBytes(SocksConnectRequest(address, serverPort));
    reply = m_conn.ReadAvailable(LeftMs(deadline));
    if (reply.size() < 2 || reply[1] != 0) {
        int code = reply.size() < 2 ? -1 : static_cast<unsigned char>(reply[1]);
        ShowServerLine(Slot(SlotCode400) + "***SOCKS request error" + SocksReplyText(code) + "***");
        host.SetBusyCursor(false);
        return false;
    }
    // Take the whole reply, no more: what follows it already comes from the server.
    size_t need = SocksConnectReplyLength(reply);
    while (need != 0 && reply.size() < need && LeftMs(deadline) > 0) {
        std::string more = m_conn.ReadAvailable(LeftMs(deadline));
        if (more.empty())
            break;
        reply += more;
        need = SocksConnectReplyLength(reply);
    }
    // Of 14 bytes received for a reply of 10, the last four go back and are what the next read
    // returns. StartTls refuses to begin while such bytes are waiting.
    if (need != 0 && reply.size() > need)
        m_conn.Unread(reply.substr(need));
    ShowServerLine(Slot(SlotCode200) + "***SOCKS request succeeded***");
    m_env.State().SocksNegotiating = false;
    return true;
}

// The order matters: the proxy opens the tunnel, TLS is set up inside it, and only then does the
// registration go out. False makes ConnectNow disconnect.
bool TServerLink::ConnectedHandling() {
    auto& st = m_env.State();
    auto& s = m_env.Settings();
    auto& host = m_env.Needs();
    st.Connecting = false;
    st.Connected = true;
    if (st.SocksNegotiating) {
        bool fatal = false;
        // After a refusal that has been shown this returns true: ConnectNow starts the reader
        // although no registration was sent, and the connection ends when it is closed from either
        // side. A fatal result goes straight to the clean-up.
        if (!SocksExchange(fatal))
            return !fatal;
        if (m_targetTls) {
            std::string serverHost = m_env.ServerWindowName();
            if (!m_conn.StartTls(serverHost, ConnectTimeoutMs))
                return false;
        }
    }
    if (s.PingTime > 0) {
        // The cap keeps the product within an int: 2,000,000 seconds are 2,000,000,000 ms, just
        // below its limit of 2,147,483,647.
        m_pingTimer->setInterval(std::min(s.PingTime, 2000000) * 1000);
        m_pingTimer->start();
    }
    m_env.Needs().RaiseSoundEvent(SndConnect);
    host.SetBusyCursor(false);
    host.SetConnectCaption(m_env.Text("Main", 7, "Disconnect"));

    // PASS has to come before NICK and USER to count for the registration. With NickServerPass
    // set, the password is not sent here.
    if (!s.Pass.empty() && !s.NickServerPass)
        WriteLine("PASS " + s.Pass);
    // Capabilities first: a server that knows CAP holds the registration until CAP END.
    m_caps->Start(m_targetTls);
    WriteLine("CAP LS 302");
    // Limits how long a silent server can hold up the negotiation. A negative CapTimeoutMs stands
    // for the connect time-out.
    m_capTimer->start(CapTimeoutMs < 0 ? ConnectTimeoutMs : CapTimeoutMs);
    WriteLine("NICK " + s.Nickname);
    WriteLine("USER " + s.Nickname + " \"" + s.Email + "\" \"" + m_env.ServerWindowName() +
              "\" :" + s.RealName);
    m_env.State().Registration = TRegistration::Registering;
    SetPanel1(" " + s.ActiveServerEntry());
    return true;
}

void TServerLink::StartReader() {
    auto channel = m_conn.Channel();
    if (!channel)
        return;
    auto deliver = [this](const std::string& line) {
        auto& st = m_env.State();
        int wanted = static_cast<int>(st.ReaderPriority);
        // A changed priority takes effect with the next line received, not at the moment the state
        // changes.
        if (wanted != m_appliedPriority && m_reader) {
            m_appliedPriority = wanted;
            m_reader->setPriority(ToQt(st.ReaderPriority));
        }
        // Counted even when the line is discarded, because WaitForServer watches this number for a
        // sign of life.
        ++m_linesReceived;
        if (!m_discardIncoming && !NegotiationLine(line))
            m_env.Needs().DispatchReceivedLine(line);
    };
    auto closed = [this] {
        // The notice may arrive after the connection has already been taken down here.
        if (m_env.State().Connected)
            Disconnect();
    };
    // The reader holds its own share of the channel, so the descriptor stays open until it has
    // finished, even after m_conn has dropped it.
    m_reader = std::make_unique<TServerReader>(channel, m_env.State().SocksNegotiating, &m_receiver, deliver,
                                               closed);
    m_appliedPriority = static_cast<int>(m_env.State().ReaderPriority);
    m_reader->start(ToQt(m_env.State().ReaderPriority));
}

bool TServerLink::NegotiationLine(const std::string& line) {
    const auto& s = m_env.Settings();
    // Once registered, most lines cannot be the negotiation's: they skip the second parse.
    if (!m_caps->Pending() && line.find("CAP ") == std::string::npos &&
        line.find("AUTHENTICATE") == std::string::npos && line.find(" 90") == std::string::npos)
        return false;
    // Reached by every line while the negotiation is pending. Afterwards the rough text tests
    // above may let an unrelated line through, which costs no more than this parse.
    const TIrcMessage msg = ParseIrcLine(DecodeIncomingLine(line, s.Encoding));
    bool taken = m_caps->HandleLine(msg);
    if (!m_caps->Pending())
        m_capTimer->stop();
    // The raw "Debug" view shows every line as received.
    return taken && !s.HackerMode;
}

// Settles host, port and TLS in this order: the configured entry, the user's own TLS setting, then
// STS. With STS port 6697 known for a host, its entry "host:6667" is reached with TLS on 6697.
bool TServerLink::ChooseTarget() {
    auto& s = m_env.Settings();
    if (!SplitEndpoint(s.ActiveServerEntry(), m_targetHost, m_targetPort)) {
        if (!s.EnableSocks)
            return false;
        m_targetPort = 0; // the proxy exchange fails on it as before
    }
    m_targetTls = s.UseSSL;
    // TLS chosen by the user keeps the configured port, so STS has nothing to add.
    if (m_targetTls || !s.UseSTS)
        return true;
    int port = 0;
    // An upgrade learned in this session takes precedence over a stored policy.
    auto upgrade = m_stsUpgrades.find(LowerCase(m_targetHost));
    if (upgrade != m_stsUpgrades.end())
        port = upgrade->second;
    else
        port = StsPolicies().Lookup(m_targetHost, QDateTime::currentSecsSinceEpoch());
    if (port > 0) {
        // Never plain text to a host under a policy, also when TLS fails: the attempt fails.
        m_targetTls = true;
        m_targetPort = port;
        ShowServerLine(Slot(SlotCode300) + "*** STS: " + m_targetHost + " is reached with TLS on port " +
                       std::to_string(port));
    }
    return true;
}

void TServerLink::SetStsPolicyFile(const QString& file) {
    // Marks the file as chosen, so that StsPolicies does not put the default in its place on first
    // use.
    m_stsFileSet = true;
    m_sts->SetFile(file);
}

TStsPolicies& TServerLink::StsPolicies() {
    if (!m_stsFileSet)
        SetStsPolicyFile(StsPolicyFile());
    return *m_sts;
}

// The reader is set aside, not destroyed: its thread may still be running, and this call may come
// from one of its own callbacks. ReapReaders deletes it later. A second call finds m_reader empty
// and does nothing.
void TServerLink::StopReader() {
    if (!m_reader)
        return;
    m_reader->Stop();
    m_retired.push_back(std::move(m_reader));
}

// With all false it drops the threads that have ended and waits for none, so a connect is not
// delayed; with all true it returns once every one has ended.
void TServerLink::ReapReaders(bool all) {
    for (auto it = m_retired.begin(); it != m_retired.end();) {
        TServerReader* t = it->get();
        if (all) {
            // A stopped reader may be waiting for its last hand-off to run here: let it run (it
            // delivers nothing any more) so the thread can end.
            while (!t->wait(10))
                QCoreApplication::sendPostedEvents(&m_receiver, QEvent::MetaCall);
        }
        if (t->isFinished())
            it = m_retired.erase(it);
        else
            ++it;
    }
}

void TServerLink::Disconnect() {
    // Stopped before the socket is shut, so that the reader does not report this close as one made
    // by the server.
    StopReader();
    m_env.Needs().SetPluginQueueActive(false);
    m_conn.Disconnect();
}

void TServerLink::WaitForServer(int timeoutMs) {
    if (m_sink || !m_conn.Connected())
        return;
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    unsigned before = m_linesReceived;
    m_discardIncoming = true;
    // Ends at the first line received, when the peer closes, or at the deadline. Lines arriving
    // meanwhile are counted but not dispatched.
    while (m_linesReceived == before && m_conn.CheckAlive() && LeftMs(deadline) > 0) {
        if (!m_env.Needs().PluginBusy())
            m_env.Needs().ProcessEvents();
        QThread::msleep(5);
    }
    m_discardIncoming = false;
}

void TServerLink::CloseForExit(bool sendQuit) {
    auto& st = m_env.State();
    auto& s = m_env.Settings();
    // No reconnection after the program's own close.
    st.UserDisconnect = true;
    if (sendQuit && st.Connected) {
        // Keeps DisconnectionHandling from clearing UserDisconnect during the close below.
        st.Quitting = true;
        WriteLine("QUIT :" + s.QuitMessage);
        // Gives the QUIT up to three seconds to reach the server and be answered before the socket
        // is shut.
        WaitForServer(3000);
    }
    Disconnect();
    st.Quitting = false;
}

void TServerLink::DisconnectionHandling() {
    auto& st = m_env.State();
    auto& s = m_env.Settings();
    auto& host = m_env.Needs();
    // Does nothing when the close came through Disconnect, which has already stopped the reader.
    StopReader();
    m_env.Needs().RaiseSoundEvent(SndDisconnect);
    m_pingTimer->stop();
    m_capTimer->stop();
    st.EnabledCaps.clear();
    m_env.Needs().DestroyOtherWindows();
    m_env.SetActiveWindowName({});
    st.Registration = TRegistration::Connecting;
    SetPanel1(" " + m_env.Text("Hints", 13, "Disconnected"));
    st.Connected = false;
    st.Connecting = false;
    host.SetBusyCursor(false);
    host.SetConnectCaption(m_env.Text("Main", 6, "Connect"));
    try {
        // A failure to show the line must not keep the reconnection and clean-up steps below from
        // running.
        ShowServerLine(Slot(SlotCode400) + m_env.Text("Other", 3, "***DISCONNECTED***"));
    } catch (...) {
    }
    if (m_stsReconnect) {
        // Moved to TLS at once, not after the countdown.
        m_stsReconnect = false;
        // Queued because ConnectNow returns at once while m_inConnect is set, and because this
        // clean-up has to finish first.
        QMetaObject::invokeMethod(
            &m_receiver, [this] { ConnectNow(); }, Qt::QueuedConnection);
    } else if (!st.UserDisconnect && s.Reconnect && !m_countdownTimer->isActive()) {
        // Failed attempts pass through here too, so the countdown starts anew after each one until
        // a connect succeeds or the user steps in.
        m_countdownTimer->start();
    }
    // The flag covers one disconnect; the next one that the user did not ask for may reconnect
    // again.
    if (!st.Quitting)
        st.UserDisconnect = false;
    m_env.Needs().CloseAllLogs();
}

// Runs once a second. With a ReconnectTime of 3 the painter gets 3, 2 and 1, and the fourth tick
// paints 0 and connects.
void TServerLink::CountdownTick() {
    auto& st = m_env.State();
    int total = m_env.Settings().ReconnectTime;
    if (st.ReconnectCountdown < total) {
        ++st.ReconnectCountdown;
        if (CountdownPainter)
            CountdownPainter(total - st.ReconnectCountdown + 1);
        return;
    }
    if (st.Connected || st.Connecting)
        return;
    if (CountdownPainter)
        CountdownPainter(0);
    st.ReconnectCountdown = 0;
    // Stopped before the attempt, because DisconnectionHandling starts a new countdown only when
    // none is running.
    m_countdownTimer->stop();
    ConnectNow();
}

void TServerLink::ConnectionCheck() {
    // While ConnectNow is running it deals with a lost connection itself, so this check keeps out
    // of its way.
    if (m_sink || !m_env.State().Connected || m_inConnect)
        return;
    if (!m_conn.CheckAlive())
        Disconnect();
}

void TServerLink::SetKeepAliveOverride(bool on) {
    // A repeated "on" must stop here, or the 30 seconds would be saved as the interval to go back
    // to.
    if (on == m_keepAliveOverride)
        return;
    m_keepAliveOverride = on;
    if (on) {
        m_savedPingInterval = m_pingTimer->interval();
        // Changes the interval only; a timer that is not running is not started by it.
        m_pingTimer->setInterval(30000);
    } else {
        m_pingTimer->setInterval(m_savedPingInterval);
    }
}

void TServerLink::KeepAlivePing() {
    // Tested at each tick, so switching PingServer takes effect without restarting the timer.
    if (m_env.State().Connected && m_env.Settings().PingServer)
        WriteLine("PING :" + RandomDigits());
}
