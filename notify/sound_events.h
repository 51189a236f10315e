#pragma once
#include "config/settings.h"
#include "notify/notify_needs.h"

#include <array>
#include <functional>
#include <memory>
#include <string>

class TSoundLibrary;

// Pending sound events: handlers raise them, the idle step plays and clears them. Owns the one
// sound that plays at a time.
class TSoundEvents {
public:
    TSoundEvents(ISoundNeeds& needs, const TSettings& settings);
    ~TSoundEvents();
    void RaiseSoundEvent(int event);
    void ClearSoundEvent(int event);
    bool Pending(int event) const { return event >= 0 && event < kSoundEventCount && m_pending[event]; }
    void ProcessSoundEvents();
    // Plays a sound file at once, outside the pending events; a relative path is taken below the
    // home directory. A missing or unreadable file plays nothing.
    void PlaySoundFile(const std::string& file);

    // Start-up and shutdown. Without an audio device the client stays silent.
    bool LoadSoundLibrary();
    void InitSoundOutput();
    void FreeSoundOutput();
    void UnloadSoundLibrary();

    bool SoundLibraryLoaded() const;
    bool SoundOutputReady() const;
    bool Playing() const;
    // The file now playing ("" when none or when the tune plays).
    std::string CurrentFile() const { return Playing() && !m_tunePlaying ? m_currentFile : std::string(); }
    bool TunePlaying() const { return m_tunePlaying; }
    void StopSound();
    void SetSoundVolume(int volume);
    int SoundVolume() const { return m_volume; }
    int LastVolumeApplied = -1;

    // The about box's built-in module ("chip7" in the resources).
    bool PlayChipTune();
    void StopChipTune();

    // Called on the main thread after a sound ended by itself and was released.
    std::function<void()> OnSoundEnded;

private:
    ISoundNeeds& m_needs;
    const TSettings& m_settings;
    std::array<bool, kSoundEventCount> m_pending{};
    std::unique_ptr<TSoundLibrary> m_library;
    bool m_loaded = false;
    std::string m_currentFile;
    bool m_tunePlaying = false;
    int m_volume = 100;
};
