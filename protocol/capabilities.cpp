/*
 * Negotiates capabilities with the server and holds registration open until CAP END is sent or the
 * attempt is given up. Start resets the state, HandleLine takes in the received lines, and a
 * complete LS listing leads to one request whose answers bring AfterAnswers to either the SASL
 * login or End. m_ended marks the negotiation as over; CheckSts and SaslFailed can set it midway,
 * and End then sends nothing. Acknowledged names go into the shared EnabledCaps.
 */
#include "protocol/capabilities.h"

#include "config/charset.h"
#include "protocol/sts_policy.h"
#include "text/text_util.h"

#include <algorithm>

std::map<std::string, std::string> ParseCapList(std::string_view list) {
    std::map<std::string, std::string> caps;
    size_t i = 0;
    while (i < list.size()) {
        while (i < list.size() && list[i] == ' ')
            ++i;
        size_t end = list.find(' ', i);
        if (end == std::string_view::npos)
            end = list.size();
        std::string_view item = list.substr(i, end - i);
        if (!item.empty()) {
            // Only the first '=' splits, so "sts=port=6697" gives the name "sts" and the value
            // "port=6697". A name given twice keeps the last value.
            size_t eq = item.find('=');
            caps[std::string(item.substr(0, eq))] =
                eq == std::string_view::npos ? "" : std::string(item.substr(eq + 1));
        }
        i = end;
    }
    return caps;
}

std::vector<std::string> WantedCaps(const std::map<std::string, std::string>& offered, bool withSasl) {
    std::vector<std::string> wanted;
    for (std::string_view cap : kWantedCaps)
        if (offered.count(std::string(cap)))
            wanted.emplace_back(cap);
    if (withSasl && offered.count("sasl"))
        wanted.emplace_back("sasl");
    return wanted;
}

namespace {

std::string Param(const TIrcMessage& msg, size_t i) {
    return i < msg.ParamList.size() ? msg.ParamList[i] : std::string();
}

std::string Joined(const std::vector<std::string>& items) {
    std::string s;
    for (const auto& item : items)
        s += (s.empty() ? "" : " ") + item;
    return s;
}

} // namespace

TCapNegotiation::TCapNegotiation(const TProtocolEnv& env, TActions actions)
    : m_env(env), m_do(std::move(actions)) {}

void TCapNegotiation::Start(bool tls) {
    m_started = true;
    m_ended = false;
    m_tls = tls;
    m_requests = 0;
    m_sasl = TSasl::Idle;
    m_mechanism = TSaslMechanism::None;
    m_offered.clear();
    m_lsPart.clear();
    // Handlers read these from the shared state, so values of the previous connection must not
    // survive into this one.
    m_env.State().EnabledCaps.clear();
    m_env.State().SaslAccount.clear();
}

bool TCapNegotiation::HandleLine(const TIrcMessage& msg) {
    const std::string command = UpperCase(msg.Command);
    if (command == "CAP") {
        HandleCap(msg);
        return true;
    }
    if (command == "AUTHENTICATE") {
        HandleAuthenticate(msg);
        return true;
    }
    if (msg.Numeric >= 900 && msg.Numeric <= 908) {
        HandleSaslNumeric(msg);
        return true;
    }
    if (Pending()) {
        // A server without CAP: it refuses the command or registers at once.
        if ((msg.Numeric == 421 && SameText(Param(msg, 1), "CAP")) || (msg.Numeric >= 1 && msg.Numeric <= 5))
            m_ended = true;
    }
    // The 421 or welcome reply that ended the negotiation is passed on as well, since the
    // dispatcher still has to handle it.
    return false;
}

void TCapNegotiation::HandleCap(const TIrcMessage& msg) {
    // ":server CAP <target> <subcommand> [*] :<list>"
    const std::string sub = UpperCase(Param(msg, 1));
    // "CAP * LS * :a b" has four parameters and announces more lines; "CAP * LS :a b" has three
    // and is the last.
    const bool more = msg.ParamList.size() >= 4 && msg.ParamList[2] == "*";
    const std::string list = msg.ParamList.size() >= 3 ? msg.ParamList.back() : std::string();
    auto caps = ParseCapList(list);
    auto& enabled = m_env.State().EnabledCaps;
    if (sub == "LS") {
        // Parts collect apart from m_offered, and insert keeps the first value when a name comes
        // again in a later line.
        m_lsPart.insert(caps.begin(), caps.end());
        if (more)
            return;
        m_offered = std::move(m_lsPart);
        m_lsPart.clear();
        LsComplete();
    } else if (sub == "ACK") {
        std::vector<std::string> on;
        for (const auto& [name, value] : caps) {
            if (!name.empty() && name[0] == '-') {
                enabled.erase(name.substr(1));
            } else {
                enabled.insert(name);
                on.push_back(name);
            }
        }
        if (!on.empty())
            m_do.Show("Capabilities on: " + Joined(on));
        // An ACK spread over several lines answers one request, so just its last line lowers the
        // count.
        if (!more && m_requests > 0)
            --m_requests;
        AfterAnswers();
    } else if (sub == "NAK") {
        m_do.Show("Capabilities refused: " + list);
        // A refusal turns on nothing from the request but still counts as its answer; otherwise
        // CAP END would wait until the timeout.
        if (m_requests > 0)
            --m_requests;
        AfterAnswers();
    } else if (sub == "NEW") {
        for (const auto& [name, value] : caps)
            m_offered[name] = value;
        CheckSts(caps);
        std::vector<std::string> fresh;
        // The sasl capability is passed over, so its appearing later starts no login, and names
        // already on are not asked for again.
        for (const auto& name : WantedCaps(caps, false))
            if (!enabled.count(name))
                fresh.push_back(name);
        if (!fresh.empty())
            Request(fresh);
    } else if (sub == "DEL") {
        for (const auto& [name, value] : caps) {
            enabled.erase(name);
            m_offered.erase(name);
        }
        m_do.Show("Capabilities off: " + list);
    } else if (sub == "LIST") {
        m_do.Show("Capabilities on: " + list);
    }
}

void TCapNegotiation::CheckSts(const std::map<std::string, std::string>& caps) {
    auto sts = caps.find("sts");
    if (sts == caps.end() || !m_env.Settings().UseSTS)
        return;
    TStsOffer offer = ParseStsValue(sts->second);
    if (!m_tls) {
        // Only a TLS connection sets a policy; a plain one is just moved to TLS.
        if (offer.Port > 0 && m_do.StsUpgrade) {
            m_do.Show("STS: the server asks for TLS on port " + std::to_string(offer.Port) +
                      "; reconnecting");
            // Set before the callback so that LsComplete stops and no CAP END goes out on the
            // connection being left.
            m_ended = true;
            m_do.StsUpgrade(offer.Port);
        }
    } else if (offer.HasDuration && m_do.StsPolicy) {
        m_do.StsPolicy(offer.Duration);
    }
}

void TCapNegotiation::LsComplete() {
    if (m_ended) {
        m_do.Show("Capabilities offered: " + Joined([this] {
                      std::vector<std::string> names;
                      for (const auto& [name, value] : m_offered)
                          names.push_back(name);
                      return names;
                  }()));
        return;
    }
    CheckSts(m_offered);
    if (m_ended)
        return; // moving to TLS
    const int sasl = m_env.Settings().Sasl;
    std::vector<std::string> wanted = WantedCaps(m_offered, sasl == 1 || sasl == 2);
    if (sasl == 1 || sasl == 2) {
        auto offered = m_offered.find("sasl");
        if (offered == m_offered.end()) {
            // Marks the login as done, so that with SaslFail off the other capabilities are still
            // requested and AfterAnswers goes straight to End.
            SaslFailed("SASL login failed: the server offers no SASL");
            if (m_ended)
                return; // disconnecting
        }
    }
    if (wanted.empty()) {
        End();
        return;
    }
    Request(wanted);
}

void TCapNegotiation::Request(const std::vector<std::string>& caps) {
    ++m_requests;
    m_do.Send("CAP REQ :" + Joined(caps));
}

// Runs after each ACK or NAK and moves on once no request is open. With sasl acknowledged it
// starts the login and returns, leaving CAP END to the numeric that closes the exchange; a login
// that cannot start falls through to End.
void TCapNegotiation::AfterAnswers() {
    if (m_ended || m_requests > 0 || m_sasl == TSasl::Started)
        return;
    const int sasl = m_env.Settings().Sasl;
    if ((sasl == 1 || sasl == 2) && m_sasl == TSasl::Idle) {
        if (CapEnabled(m_env.State(), "sasl")) {
            StartSasl();
            if (m_sasl == TSasl::Started)
                return;
        } else if (m_offered.count("sasl")) {
            SaslFailed("SASL login failed: the server refused the sasl capability");
        }
    }
    End();
}

void TCapNegotiation::StartSasl() {
    auto& s = m_env.Settings();
    m_mechanism = s.Sasl == 2 ? TSaslMechanism::External : TSaslMechanism::Plain;
    auto offered = m_offered.find("sasl");
    // Both checks come before Started is set: SaslFailed then leaves m_sasl at Done, by which
    // AfterAnswers sees that there is no reply to wait for.
    if (offered != m_offered.end() && !SaslMechanismOffered(offered->second, m_mechanism)) {
        SaslFailed("SASL login failed: the server does not offer " + SaslMechanismName(m_mechanism) +
                   " (only " + offered->second + ")");
        return;
    }
    if (m_mechanism == TSaslMechanism::Plain && s.SaslPass.empty()) {
        SaslFailed("SASL login failed: no SASL password is set");
        return;
    }
    m_sasl = TSasl::Started;
    m_do.Send("AUTHENTICATE " + SaslMechanismName(m_mechanism));
}

void TCapNegotiation::HandleAuthenticate(const TIrcMessage& msg) {
    if (m_sasl != TSasl::Started)
        return;
    // The empty challenge of both mechanisms; InspIRCd sends it as ":+".
    if (Param(msg, 0) != "+") {
        // m_sasl stays Started, so the numeric that answers the abort, or TimeOut, ends the login.
        m_do.Send("AUTHENTICATE *");
        return;
    }
    auto& s = m_env.Settings();
    std::string message;
    if (m_mechanism == TSaslMechanism::Plain) {
        const std::string account = s.SaslUser.empty() ? s.Nickname : s.SaslUser;
        // SASL speaks UTF-8; the client's own text is Windows-1251.
        message = SaslPlainMessage("", Cp1251ToUtf8(account), Cp1251ToUtf8(s.SaslPass));
    }
    for (const std::string& line : AuthenticateLines(message))
        m_do.Send(line);
}

void TCapNegotiation::HandleSaslNumeric(const TIrcMessage& msg) {
    const std::string text = SaslNumericText(msg);
    switch (msg.Numeric) {
    case 900:
        m_env.State().SaslAccount = Param(msg, 2);
        m_do.Show(text);
        return;
    case 901:
        m_env.State().SaslAccount.clear();
        m_do.Show(text);
        return;
    case 903:
    case 907:
        m_do.Show(text);
        // Only a running login may end the negotiation; at other times the numeric is just shown.
        if (m_sasl == TSasl::Started) {
            m_sasl = TSasl::Done;
            End();
        }
        return;
    case 902:
    case 904:
    case 905:
    case 906:
        if (m_sasl == TSasl::Started) {
            // With SaslFail set this has already ended the negotiation, and the End below sends
            // nothing.
            SaslFailed(text);
            End();
            return;
        }
        m_do.Show(text);
        return;
    default:
        m_do.Show(text);
        return;
    }
}

// Records the failed login and either disconnects or lets registration go on; CAP END is left to
// the callers, as requests may still have to be sent first.
void TCapNegotiation::SaslFailed(const std::string& why) {
    m_sasl = TSasl::Done;
    m_do.Show(why);
    if (m_env.Settings().SaslFail) {
        m_do.Show("SASL login failed: disconnecting, as set in the options");
        m_ended = true;
        if (m_do.Disconnect)
            m_do.Disconnect();
        return;
    }
    m_do.Show("SASL login failed: going on without logging in");
}

void TCapNegotiation::TimeOut() {
    if (!Pending())
        return;
    // An open login is cancelled first and treated as failed, so SaslFail applies to a silent
    // server too.
    if (m_sasl == TSasl::Started) {
        m_do.Send("AUTHENTICATE *");
        SaslFailed("SASL login failed: the server did not answer in time");
    } else {
        m_do.Show("Capabilities: no answer from the server in time; registering without them");
    }
    End();
}

void TCapNegotiation::End() {
    // Keeps CAP END from going out twice or after a disconnect.
    if (m_ended)
        return;
    m_ended = true;
    m_do.Send("CAP END");
}
