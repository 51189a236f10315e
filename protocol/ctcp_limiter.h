#pragma once
// A bound on the CTCP replies the client sends: anyone can send requests by the thousand, and each
// answer goes out on the own connection, which the server cuts for flooding. At most PerSender
// replies to one nickname and Total replies in all within any WindowMs; the rest are not answered.
#include <QtGlobal>

#include <deque>
#include <functional>
#include <string>
#include <unordered_map>

class TCtcpLimiter {
public:
    int PerSender = 3;
    int Total = 10;
    qint64 WindowMs = 5000;
    // Milliseconds of a steady clock; tests replace it.
    std::function<qint64()> Now;

    TCtcpLimiter();
    // True when a reply to `sender` may go out now; counts it.
    bool Allow(const std::string& sender);

private:
    void Expire(qint64 now);
    std::deque<std::pair<qint64, std::string>> m_sent; // oldest first; nicknames folded
    std::unordered_map<std::string, int> m_perSender;
};
