#include "notify/sound_events.h"

#include "app/client.h"
#include "notify/window_modes.h"

void TSoundEvents::RaiseSoundEvent(int event) {
    if (event >= 0 && event < kSoundEventCount)
        m_pending[event] = true;
}

void TSoundEvents::ClearSoundEvent(int event) {
    if (event >= 0 && event < kSoundEventCount)
        m_pending[event] = false;
}

void TSoundEvents::ProcessSoundEvents() {
    // "Window flashing" starts the taskbar flash only when the window is not in front and not in
    // the tray. Playback arrives with the sound library adapter; until then events are cleared.
    if (m_pending[SndWindowFlashing])
        m_client.WindowModes().WindowFlashing();
    m_pending.fill(false);
}

void TSoundEvents::PlaySoundFile(const std::string&) {}
