#pragma once
// Away and back: automatically after idle time and at the next input, or by the away command (F10).
#include "config/settings.h"
#include "protocol/connection_state.h"
#include "protocol/protocol_needs.h"

#include <string>

class TAway {
public:
    TAway(IProtocolNeeds& needs, TSettings& settings, TConnectionState& state)
        : m_needs(needs), m_settings(settings), m_state(state) {}

    // The away command.
    void AwayClick();
    // The automatic return and away of the idle step.
    void IdleAway();

private:
    std::string AwayNick() const;
    IProtocolNeeds& m_needs;
    TSettings& m_settings;
    TConnectionState& m_state;
};

// "%NICK%" in any letter case replaced by nick: ("%Nick%_away", "ann") -> "ann_away".
std::string ExpandAwayNick(const std::string& pattern, const std::string& nick);
