/*
 * Limits replies over a sliding time window: Allow drops expired entries, checks both limits and
 * records the reply if it may go out.
 */
#include "protocol/ctcp_limiter.h"

#include "text/text_util.h"

#include <QElapsedTimer>

TCtcpLimiter::TCtcpLimiter() {
    Now = [] {
        static QElapsedTimer clock = [] {
            QElapsedTimer t;
            t.start();
            return t;
        }();
        return clock.elapsed();
    };
}

void TCtcpLimiter::Expire(qint64 now) {
    while (!m_sent.empty() && now - m_sent.front().first >= WindowMs) {
        auto it = m_perSender.find(m_sent.front().second);
        // Counts that reach 0 are removed, so the map holds no more senders than m_sent.
        if (it != m_perSender.end() && --it->second <= 0)
            m_perSender.erase(it);
        m_sent.pop_front();
    }
}

bool TCtcpLimiter::Allow(const std::string& sender) {
    const qint64 now = Now();
    Expire(now);
    const std::string key = UpperCase(sender);
    if (static_cast<int>(m_sent.size()) >= Total)
        return false;
    auto it = m_perSender.find(key);
    if (it != m_perSender.end() && it->second >= PerSender)
        return false;
    // Refused requests are not recorded and so do not prolong the block.
    m_sent.emplace_back(now, key);
    ++m_perSender[key];
    return true;
}
