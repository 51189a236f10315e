/*
 * Turns numbered sound events into playing files. Raised events wait as flags in m_pending until
 * ProcessSoundEvents clears them in number order and hands their files to PlaySoundFile, which
 * starts at most one sound in m_library. LoadSoundLibrary has to run before InitSoundOutput,
 * because nothing is opened or played while m_loaded is false. m_tunePlaying marks the built-in
 * tune, which an ordinary StopSound leaves alone.
 */
#include "notify/sound_events.h"

#include "config/home_dir.h"
#include "notify/sound_library.h"
#include "text/text_codec.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

TSoundEvents::TSoundEvents(ISoundNeeds& needs, const TSettings& settings)
    : m_needs(needs), m_settings(settings), m_library(std::make_unique<TSoundLibrary>()) {
    m_library->OnEnd = [this] {
        // The finished sound is released so the next one can start.
        bool tune = m_tunePlaying;
        // StopSound returns early for the tune, hence the direct Stop below. Without a release the
        // library would go on reporting Playing and refuse the next file.
        StopSound();
        if (tune) {
            m_library->Stop();
            m_tunePlaying = false;
        }
        if (OnSoundEnded)
            OnSoundEnded();
    };
}

TSoundEvents::~TSoundEvents() = default;

void TSoundEvents::RaiseSoundEvent(int event) {
    if (event >= 0 && event < kSoundEventCount)
        m_pending[event] = true;
}

void TSoundEvents::ClearSoundEvent(int event) {
    if (event >= 0 && event < kSoundEventCount)
        m_pending[event] = false;
}

void TSoundEvents::ProcessSoundEvents() {
    const TSettings& s = m_settings;
    // In number order: with IgnoreRepeat the first sound heard wins, else the last one does.
    for (int event = 0; event < kSoundEventCount; ++event) {
        if (!m_pending[event])
            continue;
        // Cleared before the checks, so an event raised while sound is switched off is dropped and
        // not heard later.
        m_pending[event] = false;
        // "Window flashing" sounds only when the window is not in front and not in the tray.
        if (event == SndWindowFlashing && !m_needs.WindowFlashing())
            continue;
        const std::string& file = s.SoundFiles[static_cast<size_t>(event)];
        if (s.EnableSound && !file.empty())
            PlaySoundFile(file);
    }
}

void TSoundEvents::PlaySoundFile(const std::string& file) {
    if (file.empty() || !m_loaded)
        return;
    QFileInfo info(HomePath(ToQt(file)));
    if (!info.exists() || !info.isFile())
        return;
    // While the tune plays, StopSound leaves it running and PlayFile then refuses, so the new file
    // is dropped.
    if (m_library->Playing()) {
        if (m_settings.IgnoreRepeat)
            return;
        StopSound();
    }
    if (m_library->PlayFile(info.absoluteFilePath(), m_volume))
        m_currentFile = FromQt(info.absoluteFilePath());
}

bool TSoundEvents::LoadSoundLibrary() {
#ifdef QUORVEL_HAVE_SDL_MIXER
    // This only records that mixer support is built in; the mixer itself is loaded by Open.
    m_loaded = true;
#endif
    return m_loaded;
}

void TSoundEvents::InitSoundOutput() {
    // No audio device leaves the client as silent as a missing library.
    if (m_loaded && !m_library->OutputReady() && !m_library->Open())
        m_loaded = false;
}

void TSoundEvents::FreeSoundOutput() {
    m_library->Close();
    m_tunePlaying = false;
}

void TSoundEvents::UnloadSoundLibrary() {
    m_loaded = false;
}

bool TSoundEvents::SoundLibraryLoaded() const {
    return m_loaded;
}

bool TSoundEvents::SoundOutputReady() const {
    return m_library->OutputReady();
}

bool TSoundEvents::Playing() const {
    return m_library->Playing();
}

void TSoundEvents::StopSound() {
    // The tune has its own fade-out and release (StopChipTune).
    if (m_tunePlaying)
        return;
    m_library->Stop();
}

void TSoundEvents::SetSoundVolume(int volume) {
    // The raw request is kept beside the clamped one: 150 is recorded as 150 and applied as 100.
    LastVolumeApplied = volume;
    m_volume = std::clamp(volume, 0, 100);
    m_library->SetVolume(m_volume);
}

bool TSoundEvents::PlayChipTune() {
    if (!m_loaded || m_library->Playing())
        return false;
    QFile f(":/chip7.mod");
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // The tune starts at its own volume of 50 and not at m_volume, though a later SetSoundVolume
    // reaches it too.
    if (!m_library->PlayModule(f.readAll(), 50, 9000))
        return false;
    m_tunePlaying = true;
    return true;
}

void TSoundEvents::StopChipTune() {
    if (!m_tunePlaying || !m_library->Playing()) {
        m_tunePlaying = false;
        return;
    }
    m_library->FadeOutModule(1000);
    QElapsedTimer wait;
    wait.start();
    // Events are processed during the wait so the window keeps responding, which means other
    // handlers can run in here. The tune is cut after 777 ms of the 1000 ms fade.
    while (wait.elapsed() < 777)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    m_library->Stop();
    m_tunePlaying = false;
}
