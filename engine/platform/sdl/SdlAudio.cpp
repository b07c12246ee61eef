/*
 * Plays music and sound effects through SDL_mixer, or does nothing audible when no device could be
 * opened. File names are first resolved to full paths, and decoded files are kept in maps under
 * those paths until they are released. open_ guards the mixer calls, while the wanted music state
 * and the volumes are kept even without a device. Freed sounds must be halted first, and the mixer
 * must outlive its decoded data, which sets the order in unloadAll and the destructor.
 */
#include "SdlAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#if defined(__unix__) || defined(__APPLE__)
#include <unistd.h>
#define MERRYDEN_CAPTURE_STDERR 1
#endif

#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace engine::sdl {

namespace {
constexpr int kFrequency = 44100;
constexpr int kChannels = 2;
constexpr int kChunkBytes = 1024;
constexpr int kEffectChannels = 16; // effects heard at once

// The MP3 decoder under SDL_mixer writes its warnings straight to standard error, without the
// file's name. While a file is decoded, standard error goes to a temporary file; what arrived
// there is logged afterwards, line by line, with the name.
class DecoderOutput {
  public:
    explicit DecoderOutput(const std::string& path) : path_(path) {
#ifdef MERRYDEN_CAPTURE_STDERR
        // Text still buffered for standard error is written out before the descriptor is switched,
        // so it does not land in the capture.
        std::fflush(stderr);
        capture_ = std::tmpfile();
        saved_ = capture_ ? ::dup(STDERR_FILENO) : -1;
        // If any step failed, restore closes what was opened and sets capture_ to null. The
        // destructor then returns at once, and the file is decoded without capturing.
        if (saved_ < 0 || ::dup2(::fileno(capture_), STDERR_FILENO) < 0) restore();
#endif
    }
    ~DecoderOutput() {
#ifdef MERRYDEN_CAPTURE_STDERR
        if (!capture_) return;
        std::fflush(stderr);
        std::string text;
        if (saved_ >= 0) {
            // The captured text was written through the shared descriptor, which left the file
            // position at its end; reading has to start from the beginning.
            std::rewind(capture_);
            char buf[4096];
            size_t n;
            // Reading stops at 65536 bytes, which is 16 full buffers, so a very talkative decoder
            // cannot fill memory.
            while (text.size() < 65536 && (n = std::fread(buf, 1, sizeof buf, capture_)) > 0)
                text.append(buf, n);
        }
        // Standard error is given back before anything is logged, so log lines written there do
        // not go into the capture file.
        restore();
        std::istringstream lines(text);
        int logged = 0;
        for (std::string line; std::getline(lines, line) && logged < 20;)
            if (line.find_first_not_of(" \t\r") != std::string::npos) {
                log("Audio: [%s] decoder: %s", path_.c_str(), line.c_str());
                ++logged;
            }
#endif
    }
    DecoderOutput(const DecoderOutput&) = delete;
    DecoderOutput& operator=(const DecoderOutput&) = delete;

  private:
#ifdef MERRYDEN_CAPTURE_STDERR
    // Undoes the redirection as far as it got. It resets both fields, so a second call does
    // nothing.
    void restore() {
        if (saved_ >= 0) {
            ::dup2(saved_, STDERR_FILENO);
            ::close(saved_);
            saved_ = -1;
        }
        if (capture_) {
            std::fclose(capture_);
            capture_ = nullptr;
        }
    }
    FILE* capture_ = nullptr;
    int saved_ = -1;
#endif
    std::string path_;
};

// Maps 0 to 1 onto SDL_mixer's 0 to 128, clamping first: 0.5 gives 64, and 1.5 gives 128.
int mixVolume(float v) {
    return int(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}
} // namespace

// Each early return leaves open_ false, having undone the steps that had succeeded, so the
// destructor has nothing to close.
SdlAudio::SdlAudio(bool mute) {
    if (mute) {
        log("Audio: muted; no sound will be played");
        return;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log("Audio: no audio device (%s); the game runs silent", SDL_GetError());
        return;
    }
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    if (Mix_OpenAudio(kFrequency, MIX_DEFAULT_FORMAT, kChannels, kChunkBytes) != 0) {
        log("Audio: no audio device (%s); the game runs silent", Mix_GetError());
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    Mix_AllocateChannels(kEffectChannels);
    open_ = true;
}

// Playback is halted before the data it reads is freed. Null entries, which stand for files that
// could not be decoded, are skipped. Clearing reported_ means a bad file is logged again on its
// next use.
void SdlAudio::unloadAll() {
    if (open_) {
        Mix_HaltMusic();
        Mix_HaltChannel(-1);
    }
    for (auto& [path, m] : musics_)
        if (m) Mix_FreeMusic(m);
    for (auto& [path, c] : effects_)
        if (c) Mix_FreeChunk(c);
    musics_.clear();
    effects_.clear();
    reported_.clear();
    musicPlaying_ = false;
}

SdlAudio::~SdlAudio() {
    // Without an open device the maps are empty, because music and effect are called only when
    // open_ is true.
    if (!open_) return;
    unloadAll();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// insert tells whether the path was new, so each path is logged once, whatever the later message
// says.
void SdlAudio::reportOnce(const std::string& path, const char* what) {
    if (reported_.insert(path).second) log("Audio: [%s] %s", path.c_str(), what);
}

std::string SdlAudio::resolve(const std::string& path) {
    std::string full = FileUtils::getInstance()->fullPathForFilename(path);
    if (full.empty()) reportOnce(path, "no such sound file; it is not played");
    return full;
}

// A failed load is stored as null as well, so a broken file is not decoded again at every request.
Mix_Music* SdlAudio::music(const std::string& full) {
    auto it = musics_.find(full);
    if (it != musics_.end()) return it->second;
    Mix_Music* m = nullptr;
    {
        // The inner block ends the capture before the error is reported, so the decoder's own
        // lines are logged first.
        DecoderOutput output(full);
        m = Mix_LoadMUS(full.c_str());
    }
    if (!m) reportOnce(full, (std::string("cannot decode the music: ") + Mix_GetError()).c_str());
    musics_[full] = m;
    return m;
}

Mix_Chunk* SdlAudio::effect(const std::string& full) {
    auto it = effects_.find(full);
    if (it != effects_.end()) return it->second;
    Mix_Chunk* c = nullptr;
    {
        DecoderOutput output(full);
        c = Mix_LoadWAV(full.c_str());
    }
    if (!c) reportOnce(full, (std::string("cannot decode the sound: ") + Mix_GetError()).c_str());
    effects_[full] = c;
    return c;
}

void SdlAudio::preloadBackgroundMusic(const std::string& path) {
    std::string full = resolve(path);
    if (open_ && !full.empty()) music(full);
}

void SdlAudio::playBackgroundMusic(const std::string& path, bool loop) {
    musicPath_ = path;
    musicPlaying_ = true;
    // The name is resolved even without a device, so a silent run still reports missing files.
    std::string full = resolve(path);
    if (!open_ || full.empty()) return;
    if (Mix_Music* m = music(full)) {
        Mix_VolumeMusic(mixVolume(musicVolume_));
        // The two SDL_mixer calls count differently: 1 plays music once, while an effect played
        // once takes 0. For both, -1 repeats without end.
        Mix_PlayMusic(m, loop ? -1 : 1);
    }
}

void SdlAudio::stopBackgroundMusic(bool releaseData) {
    musicPlaying_ = false;
    if (!open_) return;
    Mix_HaltMusic();
    if (releaseData) {
        // musicPath_ holds the name the game passed, but the map is keyed by full path, so it is
        // resolved again. This goes round resolve, so a missing file is not logged here.
        std::string full = FileUtils::getInstance()->fullPathForFilename(musicPath_);
        auto it = musics_.find(full);
        if (it != musics_.end()) {
            if (it->second) Mix_FreeMusic(it->second);
            musics_.erase(it);
        }
    }
}

bool SdlAudio::isBackgroundMusicPlaying() const {
    // Without a device the answer is what the game last asked for. With one, a track that has
    // played to its end also counts as stopped.
    if (!open_) return musicPlaying_;
    return musicPlaying_ && Mix_PlayingMusic() != 0;
}

void SdlAudio::preloadEffect(const std::string& path) {
    std::string full = resolve(path);
    if (open_ && !full.empty()) effect(full);
}

// Returns a number above 0 for an effect that was started, and 0 when it was not, whether for lack
// of a device, a file or a free channel.
unsigned SdlAudio::playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) {
    (void)pitch; // SDL_mixer has no pitch control; effects play at their own pitch
    std::string full = resolve(path);
    if (!open_ || full.empty()) return 0;
    Mix_Chunk* c = effect(full);
    if (!c) return 0;
    int channel = Mix_PlayChannel(-1, c, loop ? -1 : 0);
    if (channel < 0) return 0; // every channel busy: the effect is dropped
    Mix_Volume(channel, mixVolume(effectsVolume_ * gain));
    const float p = std::clamp(pan, -1.0f, 1.0f);
    // Panning only lowers the far side: pan 0.5 gives left 128 and right 255, and pan 0 leaves
    // both at 255.
    Mix_SetPanning(channel, uint8_t(std::lround(255 * std::min(1.0f, 1 - p))),
                   uint8_t(std::lround(255 * std::min(1.0f, 1 + p))));
    return nextId_++;
}

void SdlAudio::stopAllEffects() {
    if (open_) Mix_HaltChannel(-1);
}

void SdlAudio::setEffectsVolume(float volume) {
    effectsVolume_ = std::clamp(volume, 0.0f, 1.0f);
    if (open_) Mix_Volume(-1, mixVolume(effectsVolume_));
}

void SdlAudio::setBackgroundMusicVolume(float volume) {
    musicVolume_ = std::clamp(volume, 0.0f, 1.0f);
    if (open_) Mix_VolumeMusic(mixVolume(musicVolume_));
}

} // namespace engine::sdl
