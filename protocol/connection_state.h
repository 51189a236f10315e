#pragma once
// Flags and values the connection routine, the dispatcher and the idle step share. Main thread only,
// except SocksNegotiating, which the reader thread reads at the top of each pass.
#include <atomic>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include <QDateTime>

struct TBanStru {
    std::string BanChannel;
    std::string BanNick;
    bool BanAndKick = false;
};

enum class TReaderPriority { Lower, Lowest };

// Where the connection stands with the server's registration. Connecting from start-up and after
// every disconnection; Registering once the registration lines are sent; Registered from the
// first welcome reply (a numeric from 0 to 100: 001 to 005, 020, ...), which runs the welcome
// actions once. Other replies before it (900s, 421, 451, 433, notices) leave it as it is.
enum class TRegistration { Connecting, Registering, Registered };

struct TConnectionState {
    bool Connected = false;
    bool Connecting = false;
    bool UserDisconnect = false;
    bool Quitting = false;
    std::atomic<bool> SocksNegotiating{false};
    TRegistration Registration = TRegistration::Connecting;
    bool NickRejected = false;
    bool NamesReset = true;
    std::string NamesChannel;
    bool BanByAddressPending = false;
    TBanStru PendingBan;
    // The tab a WHOIS or WHOWAS request, and a LUSERS request, was typed in: their replies go there.
    std::string WhoisWindow;
    std::string LusersWindow;
    bool ChannelListActive = false;
    TReaderPriority ReaderPriority = TReaderPriority::Lower;
    QDateTime LastCtcpTime;
    std::string CtcpPingCookie;
    QDateTime CtcpPingSentAt;
    bool OwnLineEntered = false;
    bool AwayActive = false;
    bool ManualAway = false;
    bool AwayNickPending = false;
    uint32_t IdleAtAway = 0;
    std::string NickBeforeAway;
    int ReconnectCountdown = 0;
    // What the server announced in its 005 reply (ISUPPORT); the defaults hold until it does and
    // come back at every new connection.
    std::string CaseMapping = "rfc1459";
    // The IRCv3 capabilities the server acknowledged (CAP ACK, less CAP DEL); emptied at every new
    // connection.
    std::set<std::string> EnabledCaps;
    // The account SASL logged in to (900), empty when none.
    std::string SaslAccount;
    // PREFIX: the channel modes that give a status mark and their marks, highest first
    // ("(qaohv)~&@%+" -> "qaohv", "~&@%+").
    std::string PrefixModes = "ohv";
    std::string PrefixMarks = "@%+";
    // CHANTYPES: the characters a channel name starts with.
    std::string ChanTypes = "#&";
    // NETWORK: the network's name, empty until announced.
    std::string Network;
    // UTF8ONLY: lines go out in UTF-8 whatever Encoding says; Utf8OnlyNoted once the user was told.
    bool Utf8Only = false;
    bool Utf8OnlyNoted = false;
};

inline bool CapEnabled(const TConnectionState& state, std::string_view cap) {
    return state.EnabledCaps.count(std::string(cap)) != 0;
}

// The 005 values back to their defaults: a new connection starts with none announced.
inline void ResetServerSupport(TConnectionState& state) {
    state.CaseMapping = "rfc1459";
    state.PrefixModes = "ohv";
    state.PrefixMarks = "@%+";
    state.ChanTypes = "#&";
    state.Network.clear();
    state.Utf8Only = false;
    state.Utf8OnlyNoted = false;
}
