#pragma once
// Away and back: automatically after idle time and at the next input, or by the away command (F10).
#include <string>

class TClient;

class TAway {
public:
    explicit TAway(TClient& client) : m_client(client) {}

    // The away command.
    void AwayClick();
    // The automatic return and away of the idle step.
    void IdleAway();

private:
    std::string AwayNick() const;
    TClient& m_client;
};

// "%NICK%" in any letter case replaced by nick: ("%Nick%_away", "ann") -> "ann_away".
std::string ExpandAwayNick(const std::string& pattern, const std::string& nick);
