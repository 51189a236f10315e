/*
 * Plays one sound or music module at a time through SDL2_mixer, whose functions are looked up at
 * run time into g_mix. Open only tries the device and lets it go; the first sound takes it through
 * OpenDevice, and Close gives it back. The mixer's state is shared by the process, so g_open names
 * the one library that holds the device. m_current is the number of the running sound: an end
 * report carries it from the audio thread to Ended on the main thread, where an outdated number is
 * dropped. Without QUORVEL_HAVE_SDL_MIXER nothing opens or plays.
 */
#include "notify/sound_library.h"

#include <QMetaObject>

#include <algorithm>
#include <mutex>

#ifdef QUORVEL_HAVE_SDL_MIXER
#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>
#endif

namespace {
// The mixer's end callbacks carry no user pointer; the one open library receives them.
std::atomic<TSoundLibrary*> g_open{nullptr};

#ifdef QUORVEL_HAVE_SDL_MIXER
// The mixer's functions (SDL's come through it), looked up when it is loaded.
struct TMixer {
    // Null means the mixer is not loaded; the pointers below may be called only while this is set.
    void* Handle = nullptr;
    decltype(&SDL_InitSubSystem) InitSubSystem = nullptr;
    decltype(&SDL_QuitSubSystem) QuitSubSystem = nullptr;
    decltype(&SDL_WasInit) WasInit = nullptr;
    decltype(&SDL_Quit) Quit = nullptr;
    decltype(&SDL_RWFromConstMem) RWFromConstMem = nullptr;
    decltype(&Mix_Init) Init = nullptr;
    decltype(&Mix_Quit) MixQuit = nullptr;
    decltype(&Mix_OpenAudio) OpenAudio = nullptr;
    decltype(&Mix_CloseAudio) CloseAudio = nullptr;
    decltype(&Mix_AllocateChannels) AllocateChannels = nullptr;
    decltype(&Mix_ChannelFinished) ChannelFinished = nullptr;
    decltype(&Mix_HookMusicFinished) HookMusicFinished = nullptr;
    decltype(&Mix_LoadWAV) LoadWAV = nullptr;
    decltype(&Mix_VolumeChunk) VolumeChunk = nullptr;
    decltype(&Mix_Volume) Volume = nullptr;
    decltype(&Mix_PlayChannel) PlayChannel = nullptr;
    decltype(&Mix_FreeChunk) FreeChunk = nullptr;
    decltype(&Mix_LoadMUS_RW) LoadMUS_RW = nullptr;
    decltype(&Mix_VolumeMusic) VolumeMusic = nullptr;
    decltype(&Mix_FadeInMusic) FadeInMusic = nullptr;
    decltype(&Mix_FadeOutMusic) FadeOutMusic = nullptr;
    decltype(&Mix_FreeMusic) FreeMusic = nullptr;
    decltype(&Mix_HaltChannel) HaltChannel = nullptr;
    decltype(&Mix_HaltMusic) HaltMusic = nullptr;
};
TMixer g_mix;

// The cast takes its type from the field, so the compiler does not notice a name paired with the
// wrong field.
template <typename F> bool Find(F& f, const char* name) {
    f = reinterpret_cast<F>(dlsym(g_mix.Handle, name));
    return f != nullptr;
}

// Loads the mixer and looks up every function; false (nothing loaded) when one is missing.
bool LoadMixer() {
    if (g_mix.Handle)
        return true;
    // RTLD_NOW resolves the symbols here, so an unusable library fails at loading and not in the
    // middle of a later call.
    g_mix.Handle = dlopen("libSDL2_mixer-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!g_mix.Handle)
        return false;
    TMixer& m = g_mix;
    // dlsym on this handle also searches the libraries the mixer depends on, which is how the SDL
    // names are found. The chain stops at the first missing name.
    const bool all = Find(m.InitSubSystem, "SDL_InitSubSystem") &&
                     Find(m.QuitSubSystem, "SDL_QuitSubSystem") && Find(m.WasInit, "SDL_WasInit") &&
                     Find(m.Quit, "SDL_Quit") && Find(m.RWFromConstMem, "SDL_RWFromConstMem") &&
                     Find(m.Init, "Mix_Init") && Find(m.MixQuit, "Mix_Quit") &&
                     Find(m.OpenAudio, "Mix_OpenAudio") && Find(m.CloseAudio, "Mix_CloseAudio") &&
                     Find(m.AllocateChannels, "Mix_AllocateChannels") &&
                     Find(m.ChannelFinished, "Mix_ChannelFinished") &&
                     Find(m.HookMusicFinished, "Mix_HookMusicFinished") && Find(m.LoadWAV, "Mix_LoadWAV") &&
                     Find(m.VolumeChunk, "Mix_VolumeChunk") && Find(m.Volume, "Mix_Volume") &&
                     Find(m.PlayChannel, "Mix_PlayChannel") && Find(m.FreeChunk, "Mix_FreeChunk") &&
                     Find(m.LoadMUS_RW, "Mix_LoadMUS_RW") && Find(m.VolumeMusic, "Mix_VolumeMusic") &&
                     Find(m.FadeInMusic, "Mix_FadeInMusic") && Find(m.FadeOutMusic, "Mix_FadeOutMusic") &&
                     Find(m.FreeMusic, "Mix_FreeMusic") && Find(m.HaltChannel, "Mix_HaltChannel") &&
                     Find(m.HaltMusic, "Mix_HaltMusic");
    if (!all) {
        // Handle and pointers are reset together, so the next call starts again with dlopen.
        dlclose(g_mix.Handle);
        g_mix = TMixer{};
    }
    return all;
}

// Unloads the mixer once SDL has nothing open any more; most of its libraries leave the process with
// it (PulseAudio's client library, marked as never to be unloaded, stays with what it uses).
void UnloadMixer() {
    // WasInit(0) returns the mask of all SDL subsystems in use; while any is left, the library has
    // to stay loaded.
    if (!g_mix.Handle || g_mix.WasInit(0) != 0)
        return;
    g_mix.Quit();
    dlclose(g_mix.Handle);
    g_mix = TMixer{};
}
#endif

int MixVolume(int volume) {
#ifdef QUORVEL_HAVE_SDL_MIXER
    // Scales 0..100 to the mixer's 0..128, rounding down: 50 gives 64 and 33 gives 42.
    return std::clamp(volume, 0, 100) * MIX_MAX_VOLUME / 100;
#else
    return volume;
#endif
}
} // namespace

TSoundLibrary::TSoundLibrary() = default;

TSoundLibrary::~TSoundLibrary() {
    // Takes the mixer's hooks off and clears g_open, which would otherwise go on pointing at a
    // destroyed object.
    Close();
}

bool TSoundLibrary::Open() {
#ifdef QUORVEL_HAVE_SDL_MIXER
    if (m_ready)
        return true;
    if (g_open.load())
        return false; // the mixer is process-wide: one library at a time
    if (!LoadMixer())
        return false;
    // Only the outcome of this trial is kept: m_ready can be true while the device is closed
    // again, and OpenDevice may still fail later.
    m_ready = OpenDevice();
    CloseDevice();
    if (!g_open.load())
        UnloadMixer();
    return m_ready;
#else
    return false;
#endif
}

void TSoundLibrary::Close() {
#ifdef QUORVEL_HAVE_SDL_MIXER
    if (!m_ready)
        return;
    // Has to come before CloseDevice: once the device is closed, Stop returns at once and the
    // sound would not be freed.
    Stop();
    CloseDevice();
    m_ready = false;
    if (!g_open.load())
        UnloadMixer();
#endif
}

bool TSoundLibrary::OpenDevice() {
#ifdef QUORVEL_HAVE_SDL_MIXER
    if (m_open)
        return true;
    if (g_open.load() || !LoadMixer())
        return false;
    if (g_mix.InitSubSystem(SDL_INIT_AUDIO) != 0)
        return false;
    m_sdlInit = true;
    // The result is not read: a codec that cannot start does not keep the device from opening.
    g_mix.Init(MIX_INIT_OGG | MIX_INIT_MP3 | MIX_INIT_MOD);
    // Stereo at 44100 Hz with buffers of 1024 frames, about 23 ms each. On failure the two steps
    // before it are undone in reverse order.
    if (g_mix.OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        g_mix.MixQuit();
        g_mix.QuitSubSystem(SDL_INIT_AUDIO);
        m_sdlInit = false;
        return false;
    }
    g_mix.AllocateChannels(1);
    // Set before the hooks are installed, because the callbacks find their library through it.
    g_open = this;
    g_mix.ChannelFinished(&TSoundLibrary::ChannelFinished);
    g_mix.HookMusicFinished(&TSoundLibrary::MusicFinished);
    m_open = true;
    return true;
#else
    return false;
#endif
}

void TSoundLibrary::CloseDevice() {
#ifdef QUORVEL_HAVE_SDL_MIXER
    if (!m_open)
        return;
    // The hooks come off first, so that closing the audio reports no end for a sound it cuts
    // short.
    g_mix.ChannelFinished(nullptr);
    g_mix.HookMusicFinished(nullptr);
    g_mix.CloseAudio();
    g_mix.MixQuit();
    if (m_sdlInit)
        g_mix.QuitSubSystem(SDL_INIT_AUDIO);
    m_sdlInit = false;
    m_open = false;
    g_open = nullptr;
#endif
}

bool TSoundLibrary::PlayFile(const QString& path, int volume) {
#ifdef QUORVEL_HAVE_SDL_MIXER
    // A running sound is not replaced: the caller has to stop it first. The device is taken last,
    // when the other conditions hold.
    if (!m_ready || Playing() || !OpenDevice())
        return false;
    Mix_Chunk* chunk = g_mix.LoadWAV(path.toLocal8Bit().constData());
    if (!chunk)
        return false;
    // The chunk stays at full volume and the channel alone sets the loudness, which lets SetVolume
    // change it during play.
    g_mix.VolumeChunk(chunk, MIX_MAX_VOLUME);
    g_mix.Volume(0, MixVolume(volume));
    m_chunk = chunk;
    // Numbered before the start, since a very short sound may end on the audio thread before
    // PlayChannel returns, and PostEnd drops a report while m_current is 0.
    m_current = ++m_nextGeneration;
    if (g_mix.PlayChannel(0, chunk, 0) < 0) {
        // Back to 0, or Playing would report a sound that never started and block later ones.
        m_current = 0;
        g_mix.FreeChunk(chunk);
        m_chunk = nullptr;
        return false;
    }
    return true;
#else
    (void)path;
    (void)volume;
    return false;
#endif
}

bool TSoundLibrary::PlayModule(const QByteArray& bytes, int volume, int fadeMs) {
#ifdef QUORVEL_HAVE_SDL_MIXER
    if (!m_ready || Playing() || bytes.isEmpty() || !OpenDevice())
        return false;
    // RWFromConstMem reads this buffer without copying it, so the bytes must be in the member
    // first and stay unchanged until the music is freed.
    m_musicBytes = bytes;
    SDL_RWops* rw = g_mix.RWFromConstMem(m_musicBytes.constData(), static_cast<int>(m_musicBytes.size()));
    // The 1 hands rw over to the loader, which closes it on failure too.
    Mix_Music* music = rw ? g_mix.LoadMUS_RW(rw, 1) : nullptr;
    if (!music) {
        m_musicBytes.clear();
        return false;
    }
    m_music = music;
    g_mix.VolumeMusic(MixVolume(volume));
    m_current = ++m_nextGeneration;
    // The tune repeats until it is stopped.
    if (g_mix.FadeInMusic(music, -1, std::max(0, fadeMs)) != 0) {
        m_current = 0;
        g_mix.FreeMusic(music);
        m_music = nullptr;
        m_musicBytes.clear();
        return false;
    }
    return true;
#else
    (void)bytes;
    (void)volume;
    (void)fadeMs;
    return false;
#endif
}

void TSoundLibrary::FadeOutModule(int fadeMs) {
#ifdef QUORVEL_HAVE_SDL_MIXER
    // Playing stays true during the fade. Its completion is reported like a natural end unless
    // Stop comes first.
    if (m_open && m_music)
        g_mix.FadeOutMusic(std::max(0, fadeMs));
#else
    (void)fadeMs;
#endif
}

void TSoundLibrary::Stop() {
#ifdef QUORVEL_HAVE_SDL_MIXER
    if (!m_open)
        return;
    // Cleared first: the halts below report an end that is not a natural one.
    m_current = 0;
    if (m_chunk) {
        g_mix.HaltChannel(0);
        g_mix.FreeChunk(static_cast<Mix_Chunk*>(m_chunk));
        m_chunk = nullptr;
    }
    if (m_music) {
        g_mix.HaltMusic();
        g_mix.FreeMusic(static_cast<Mix_Music*>(m_music));
        m_music = nullptr;
        // Dropped only after the music is freed, as the music reads from these bytes.
        m_musicBytes.clear();
    }
#endif
}

void TSoundLibrary::SetVolume(int volume) {
#ifdef QUORVEL_HAVE_SDL_MIXER
    // Without a device there is nothing to adjust; the next PlayFile receives its volume as an
    // argument.
    if (!m_open)
        return;
    if (m_chunk)
        g_mix.Volume(0, MixVolume(volume));
    if (m_music)
        g_mix.VolumeMusic(MixVolume(volume));
#else
    (void)volume;
#endif
}

// Audio thread: only read the generation and post.
void TSoundLibrary::ChannelFinished(int) {
    if (TSoundLibrary* lib = g_open.load())
        lib->PostEnd();
}

void TSoundLibrary::MusicFinished() {
    if (TSoundLibrary* lib = g_open.load())
        lib->PostEnd();
}

void TSoundLibrary::PostEnd() {
    std::uint64_t generation = m_current.load();
    // Zero means that Stop has already cleared the number, so this end was asked for and is not
    // reported.
    if (generation == 0)
        return;
    // The number travels with the call, because m_current may belong to another sound by the time
    // the main thread runs it.
    QMetaObject::invokeMethod(
        &m_context, [this, generation] { Ended(generation); }, Qt::QueuedConnection);
}

void TSoundLibrary::Ended(std::uint64_t generation) {
    // If sound 4 ends but is stopped and followed by sound 5 before this call runs, 4 no longer
    // matches 5 and sound 5 plays on.
    if (generation == 0 || generation != m_current.load())
        return;
    // m_current is still set here, so a handler has to call Stop itself before another sound can
    // start.
    if (OnEnd)
        OnEnd();
    else
        Stop();
}
