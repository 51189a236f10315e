#include "notify/sound_library.h"

#include <QMetaObject>

#include <algorithm>
#include <mutex>

#ifdef QUORVEL_HAVE_SDL_MIXER
#include <SDL.h>
#include <SDL_mixer.h>
#endif

namespace {
// The mixer's end callbacks carry no user pointer; the one open library receives them.
std::atomic<TSoundLibrary*> g_open{nullptr};

int MixVolume(int volume) {
#ifdef QUORVEL_HAVE_SDL_MIXER
    return std::clamp(volume, 0, 100) * MIX_MAX_VOLUME / 100;
#else
    return volume;
#endif
}
} // namespace

TSoundLibrary::TSoundLibrary() = default;

TSoundLibrary::~TSoundLibrary() {
    Close();
}

bool TSoundLibrary::Open() {
#ifdef QUORVEL_HAVE_SDL_MIXER
    if (m_open)
        return true;
    if (g_open.load())
        return false; // the mixer is process-wide: one library at a time
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return false;
    m_sdlInit = true;
    Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3 | MIX_INIT_MOD);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        m_sdlInit = false;
        return false;
    }
    Mix_AllocateChannels(1);
    g_open = this;
    Mix_ChannelFinished(&TSoundLibrary::ChannelFinished);
    Mix_HookMusicFinished(&TSoundLibrary::MusicFinished);
    m_open = true;
    return true;
#else
    return false;
#endif
}

void TSoundLibrary::Close() {
#ifdef QUORVEL_HAVE_SDL_MIXER
    if (!m_open)
        return;
    Stop();
    Mix_ChannelFinished(nullptr);
    Mix_HookMusicFinished(nullptr);
    Mix_CloseAudio();
    Mix_Quit();
    if (m_sdlInit)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    m_sdlInit = false;
    m_open = false;
    g_open = nullptr;
#endif
}

bool TSoundLibrary::PlayFile(const QString& path, int volume) {
#ifdef QUORVEL_HAVE_SDL_MIXER
    if (!m_open || Playing())
        return false;
    Mix_Chunk* chunk = Mix_LoadWAV(path.toLocal8Bit().constData());
    if (!chunk)
        return false;
    Mix_VolumeChunk(chunk, MIX_MAX_VOLUME);
    Mix_Volume(0, MixVolume(volume));
    m_chunk = chunk;
    m_current = ++m_nextGeneration;
    if (Mix_PlayChannel(0, chunk, 0) < 0) {
        m_current = 0;
        Mix_FreeChunk(chunk);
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
    if (!m_open || Playing() || bytes.isEmpty())
        return false;
    m_musicBytes = bytes;
    SDL_RWops* rw = SDL_RWFromConstMem(m_musicBytes.constData(), static_cast<int>(m_musicBytes.size()));
    Mix_Music* music = rw ? Mix_LoadMUS_RW(rw, 1) : nullptr;
    if (!music) {
        m_musicBytes.clear();
        return false;
    }
    m_music = music;
    Mix_VolumeMusic(MixVolume(volume));
    m_current = ++m_nextGeneration;
    // The tune repeats until it is stopped.
    if (Mix_FadeInMusic(music, -1, std::max(0, fadeMs)) != 0) {
        m_current = 0;
        Mix_FreeMusic(music);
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
    if (m_open && m_music)
        Mix_FadeOutMusic(std::max(0, fadeMs));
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
        Mix_HaltChannel(0);
        Mix_FreeChunk(static_cast<Mix_Chunk*>(m_chunk));
        m_chunk = nullptr;
    }
    if (m_music) {
        Mix_HaltMusic();
        Mix_FreeMusic(static_cast<Mix_Music*>(m_music));
        m_music = nullptr;
        m_musicBytes.clear();
    }
#endif
}

void TSoundLibrary::SetVolume(int volume) {
#ifdef QUORVEL_HAVE_SDL_MIXER
    if (!m_open)
        return;
    if (m_chunk)
        Mix_Volume(0, MixVolume(volume));
    if (m_music)
        Mix_VolumeMusic(MixVolume(volume));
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
    if (generation == 0)
        return;
    QMetaObject::invokeMethod(
        &m_context, [this, generation] { Ended(generation); }, Qt::QueuedConnection);
}

void TSoundLibrary::Ended(std::uint64_t generation) {
    if (generation == 0 || generation != m_current.load())
        return;
    if (OnEnd)
        OnEnd();
    else
        Stop();
}
