#include "protocol/away.h"

#include "app/client.h"
#include "app/host.h"
#include "protocol/server_link.h"
#include "text/text_util.h"

#include <cstdint>

std::string ExpandAwayNick(const std::string& pattern, const std::string& nick) {
    static const std::string token = "%NICK%";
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
    const auto& s = const_cast<TClient&>(m_client).Settings();
    return ExpandAwayNick(s.AutoNick, s.Nickname);
}

void TAway::IdleAway() {
    auto& st = m_client.State();
    auto& s = m_client.Settings();
    auto& link = m_client.Link();
    if (!st.Connected)
        return;
    uint32_t idle = m_client.Host().IdleMs();
    if (st.AwayActive && !st.ManualAway && idle < st.IdleAtAway) {
        if (st.NickBeforeAway != s.Nickname)
            link.WriteLine("NICK " + st.NickBeforeAway);
        if (s.Autoaway)
            link.WriteLine("AWAY");
        st.IdleAtAway = 0;
        st.AwayActive = false;
    }
    uint64_t limit = static_cast<uint64_t>(s.AutoawayTime < 0 ? 0 : s.AutoawayTime) * 60000u;
    if (s.EnableAutoaway && !st.AwayActive && !st.ManualAway && idle > limit) {
        st.AwayActive = true;
        st.IdleAtAway = idle;
        st.NickBeforeAway = s.Nickname;
        if (s.ChangeNick && !Trim(s.AutoNick).empty())
            link.WriteLine("NICK " + AwayNick());
        if (s.Autoaway && !Trim(s.AutoawayMsg).empty())
            link.WriteLine("AWAY :" + s.AutoawayMsg);
    }
}

void TAway::AwayClick() {
    auto& st = m_client.State();
    auto& s = m_client.Settings();
    auto& link = m_client.Link();
    if (st.AwayNickPending)
        return;
    if (st.Connected && st.AwayActive && st.ManualAway) {
        if (st.NickBeforeAway != s.Nickname) {
            link.WriteLine("NICK " + st.NickBeforeAway);
            st.AwayNickPending = true;
        }
        if (s.Autoaway)
            link.WriteLine("AWAY");
        st.IdleAtAway = 0;
        st.AwayActive = false;
        st.ManualAway = false;
        return;
    }
    if (st.Connected && !st.AwayActive && !st.ManualAway) {
        st.AwayActive = true;
        st.ManualAway = true;
        st.IdleAtAway = m_client.Host().IdleMs();
        st.NickBeforeAway = s.Nickname;
        if (s.ChangeNick && !Trim(s.AutoNick).empty()) {
            link.WriteLine("NICK " + AwayNick());
            st.AwayNickPending = true;
        }
        if (s.Autoaway && !Trim(s.AutoawayMsg).empty())
            link.WriteLine("AWAY :" + s.AutoawayMsg);
    }
}
