/*
 * Switches the user's away status on and off by sending NICK and AWAY lines, and keeps the outcome
 * in the shared connection state. IdleAway does it from the idle time and AwayClick on command;
 * ManualAway tells the two apart, so an away set by a click is not ended by new input.
 */
#include "protocol/away.h"

#include "text/text_util.h"

#include <cstdint>

std::string ExpandAwayNick(const std::string& pattern, const std::string& nick) {
    static const std::string token = "%NICK%";
    // The search runs on an upper-cased copy while the text is taken from pattern, so both must
    // keep the same byte offsets. The inserted nick is not searched again.
    std::string upper = AsciiUpper(pattern);
    std::string out;
    size_t pos = 0;
    for (;;) {
        size_t hit = upper.find(token, pos);
        if (hit == std::string::npos)
            break;
        out.append(pattern, pos, hit - pos);
        out += nick;
        pos = hit + token.size();
    }
    out.append(pattern, pos, std::string::npos);
    return out;
}

std::string TAway::AwayNick() const {
    const auto& s = m_settings;
    return ExpandAwayNick(s.AutoNick, s.Nickname);
}

void TAway::IdleAway() {
    auto& st = m_state;
    auto& s = m_settings;
    auto& link = m_needs;
    if (!st.Connected)
        return;
    uint32_t idle = m_needs.IdleMs();
    // An idle time below the one stored at away means it has started over: away at 600000 ms, now
    // 200 ms, so the user is back.
    if (st.AwayActive && !st.ManualAway && idle < st.IdleAtAway) {
        if (st.NickBeforeAway != s.Nickname)
            link.SendLine("NICK " + st.NickBeforeAway);
        if (s.Autoaway)
            link.SendLine("AWAY");
        st.IdleAtAway = 0;
        st.AwayActive = false;
    }
    // The minutes are widened before multiplying, as 71583 * 60000 no longer fits 32 bits; a
    // negative setting counts as 0.
    uint64_t limit = static_cast<uint64_t>(s.AutoawayTime < 0 ? 0 : s.AutoawayTime) * 60000u;
    if (s.EnableAutoaway && !st.AwayActive && !st.ManualAway && idle > limit) {
        st.AwayActive = true;
        st.IdleAtAway = idle;
        st.NickBeforeAway = s.Nickname;
        if (s.ChangeNick && !Trim(s.AutoNick).empty())
            link.SendLine("NICK " + AwayNick());
        if (s.Autoaway && !Trim(s.AutoawayMsg).empty())
            link.SendLine("AWAY :" + s.AutoawayMsg);
    }
}

void TAway::AwayClick() {
    auto& st = m_state;
    auto& s = m_settings;
    auto& link = m_needs;
    if (st.AwayNickPending)
        return;
    if (st.Connected && st.AwayActive && st.ManualAway) {
        if (st.NickBeforeAway != s.Nickname) {
            link.SendLine("NICK " + st.NickBeforeAway);
            st.AwayNickPending = true;
        }
        if (s.Autoaway)
            link.SendLine("AWAY");
        st.IdleAtAway = 0;
        st.AwayActive = false;
        st.ManualAway = false;
        return;
    }
    if (st.Connected && !st.AwayActive && !st.ManualAway) {
        st.AwayActive = true;
        st.ManualAway = true;
        st.IdleAtAway = m_needs.IdleMs();
        st.NickBeforeAway = s.Nickname;
        if (s.ChangeNick && !Trim(s.AutoNick).empty()) {
            link.SendLine("NICK " + AwayNick());
            st.AwayNickPending = true;
        }
        if (s.Autoaway && !Trim(s.AutoawayMsg).empty())
            link.SendLine("AWAY :" + s.AutoawayMsg);
    }
}
