#include "notify/sound_events.h"

void TSoundEvents::RaiseSoundEvent(int event) {
    if (event >= 0 && event < kSoundEventCount)
        m_pending[event] = true;
}

void TSoundEvents::ClearSoundEvent(int event) {
    if (event >= 0 && event < kSoundEventCount)
        m_pending[event] = false;
}

void TSoundEvents::ProcessSoundEvents() {
    // Playback arrives with the sound library adapter; until then pending events are just cleared.
    m_pending.fill(false);
}

void TSoundEvents::PlaySoundFile(const std::string&) {}
