#pragma once
// Flags and values the connection routine, the dispatcher and the idle step share. Main thread only,
// except SocksNegotiating, which the reader thread reads at the top of each pass.
#include <atomic>
#include <cstdint>
#include <string>

#include <QDateTime>

struct TBanStru {
    std::string BanChannel;
    std::string BanNick;
    bool BanAndKick = false;
};

enum class TReaderPriority { Lower, Lowest };

struct TConnectionState {
    bool Connected = false;
    bool Connecting = false;
    bool UserDisconnect = false;
    bool Quitting = false;
    std::atomic<bool> SocksNegotiating{false};
    bool WelcomePending = true;
    bool NickRejected = false;
    bool NamesReset = true;
    std::string NamesChannel;
    bool BanByAddressPending = false;
    TBanStru PendingBan;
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
};
