#pragma once
// IRCv3 capability negotiation during registration: CAP LS 302 (also over several lines), CAP REQ
// of the capabilities the client uses, CAP ACK/NAK/NEW/DEL, the SASL exchange when a login is set,
// and CAP END once the server may finish the registration. What the capabilities change once on is
// the handlers' business; they read TConnectionState::EnabledCaps.
#include "protocol/irc_message.h"
#include "protocol/protocol_env.h"
#include "protocol/sasl.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// The capabilities the client asks for when offered, in the order asked.
inline constexpr std::string_view kWantedCaps[] = {
    "multi-prefix", "server-time",       "message-tags", "away-notify",   "account-notify", "extended-join",
    "chghost",      "userhost-in-names", "cap-notify",   "invite-notify", "batch",
};

// "a b=1 c" -> {a: "", b: "1", c: ""}; extra blanks are skipped.
std::map<std::string, std::string> ParseCapList(std::string_view list);
// The offered capabilities the client asks for: those of kWantedCaps, and "sasl" when withSasl.
std::vector<std::string> WantedCaps(const std::map<std::string, std::string>& offered, bool withSasl);

class TCapNegotiation {
public:
    // What the negotiation makes the connection do.
    struct TActions {
        std::function<void(const std::string& line)> Send;
        std::function<void(const std::string& text)> Show;
        // A failed login with SaslFail set: the connection is to end.
        std::function<void()> Disconnect;
        // A plain connection was told to use TLS on that port.
        std::function<void(int port)> StsUpgrade;
        // A TLS connection's policy duration in seconds (0 removes the policy).
        std::function<void(long long duration)> StsPolicy;
    };

    TCapNegotiation(const TProtocolEnv& env, TActions actions);

    // A new connection: the first line to send is "CAP LS 302".
    void Start(bool tls);
    // One received line; true when it belonged to the negotiation (CAP, AUTHENTICATE, 900 to 908)
    // and was handled here, false for every other line (left to the dispatcher).
    bool HandleLine(const TIrcMessage& msg);
    // The connect limit passed: a server still silent about CAP (or SASL) is given CAP END.
    void TimeOut();
    // Whether CAP END is still due.
    bool Pending() const { return m_started && !m_ended; }

private:
    enum class TSasl { Idle, Started, Done };
    void HandleCap(const TIrcMessage& msg);
    void LsComplete();
    void Request(const std::vector<std::string>& caps);
    void AfterAnswers();
    void StartSasl();
    void HandleAuthenticate(const TIrcMessage& msg);
    void HandleSaslNumeric(const TIrcMessage& msg);
    void SaslFailed(const std::string& why);
    void End();
    void CheckSts(const std::map<std::string, std::string>& caps);

    TProtocolEnv m_env;
    TActions m_do;
    bool m_started = false;
    bool m_ended = false;
    bool m_tls = false;
    int m_requests = 0;
    TSasl m_sasl = TSasl::Idle;
    TSaslMechanism m_mechanism = TSaslMechanism::None;
    std::map<std::string, std::string> m_offered;
    std::map<std::string, std::string> m_lsPart;
};
