#pragma once
#include "config/settings.h"

#include <array>

class TClient;

// Pending sound events: handlers raise them, the idle step plays and clears them.
class TSoundEvents {
public:
    explicit TSoundEvents(TClient& client) : m_client(client) {}
    void RaiseSoundEvent(int event);
    void ClearSoundEvent(int event);
    bool Pending(int event) const { return event >= 0 && event < kSoundEventCount && m_pending[event]; }
    void ProcessSoundEvents();

private:
    TClient& m_client;
    std::array<bool, kSoundEventCount> m_pending{};
};
