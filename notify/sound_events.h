#pragma once
#include "config/settings.h"

#include <array>
#include <string>

class TClient;

// Pending sound events: handlers raise them, the idle step plays and clears them.
class TSoundEvents {
public:
    explicit TSoundEvents(TClient& client) : m_client(client) {}
    void RaiseSoundEvent(int event);
    void ClearSoundEvent(int event);
    bool Pending(int event) const { return event >= 0 && event < kSoundEventCount && m_pending[event]; }
    void ProcessSoundEvents();
    // Plays a sound file at once, outside the pending events.
    void PlaySoundFile(const std::string& file);

    // Used by the options dialog; placeholders until the sound library adapter lands (no library:
    // nothing plays).
    bool SoundLibraryLoaded() const { return false; }
    bool Playing() const { return false; }
    void StopSound() {}
    void SetSoundVolume(int volume) { LastVolumeApplied = volume; }
    int LastVolumeApplied = -1;

private:
    TClient& m_client;
    std::array<bool, kSoundEventCount> m_pending{};
};
