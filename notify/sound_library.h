#pragma once
// One sound at a time through SDL2_mixer: a file stream on channel 0 or a music module. The mixer
// reports the end of a sound on SDL's audio thread; that report reaches the main thread only as a
// queued call, so OnEnd always runs on the main thread.
// The mixer is loaded at run time. Its codecs and audio back ends bring some forty libraries and an
// audio thread, which a client that plays no sound should not carry: Open only checks that the
// device opens and lets the device and the mixer go again; the first sound takes them until Close.
#include <QByteArray>
#include <QObject>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>

class TSoundLibrary {
public:
    TSoundLibrary();
    ~TSoundLibrary();
    TSoundLibrary(const TSoundLibrary&) = delete;
    TSoundLibrary& operator=(const TSoundLibrary&) = delete;

    // Checks that the mixer loads and the audio device opens; false (and every later call does
    // nothing) when either fails.
    bool Open();
    // Releases the device (when a sound took it) and the mixer.
    void Close();
    bool Loaded() const { return m_ready; }
    bool OutputReady() const { return m_ready; }
    // The device is held (a sound has played since Open).
    bool DeviceOpen() const { return m_open; }

    // Starts a sound file (WAV, OGG, MP3) from its start; false when it cannot be opened.
    bool PlayFile(const QString& path, int volume);
    // Starts a music module held in memory, repeating; the volume rises from 0 to `volume` over fadeMs.
    bool PlayModule(const QByteArray& bytes, int volume, int fadeMs);
    // Fades the music out over fadeMs (0 = at once) without releasing it.
    void FadeOutModule(int fadeMs);
    // Stops and releases whatever plays.
    void Stop();
    bool Playing() const { return m_current != 0; }
    bool ModulePlaying() const { return m_current != 0 && m_music != nullptr; }
    void SetVolume(int volume);

    // Called on the main thread when the current sound ended by itself.
    std::function<void()> OnEnd;

private:
    static void ChannelFinished(int channel);
    static void MusicFinished();
    void PostEnd();
    void Ended(std::uint64_t generation);
    // Takes the device for the first sound; false when it no longer opens.
    bool OpenDevice();
    void CloseDevice();

    bool m_ready = false; // Open succeeded and Close has not been called
    bool m_open = false;  // the device is held
    bool m_sdlInit = false;
    void* m_chunk = nullptr; // Mix_Chunk*
    void* m_music = nullptr; // Mix_Music*
    QByteArray m_musicBytes; // the module's bytes live as long as the music
    // Non-zero while a sound plays; each start takes a new value so a late end report of an
    // earlier sound is recognised and dropped.
    std::atomic<std::uint64_t> m_current{0};
    std::uint64_t m_nextGeneration = 0;
    QObject m_context; // the queued end calls die with the library
};
