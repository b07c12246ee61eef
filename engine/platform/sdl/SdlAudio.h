// The audio service on SDL2_mixer: one music track and short effects, files found through the
// engine's file search. Without an audio device (CI, --mute) it stays silent and says so once;
// a missing or undecodable sound file is logged once and otherwise ignored. What a decoder
// library prints about a file while it is loaded is logged with the file's name.
#pragma once

#include <map>
#include <set>
#include <string>

#include "engine/Audio.h"

typedef struct _Mix_Music Mix_Music;
struct Mix_Chunk;

namespace engine::sdl {

class SdlAudio : public AudioEngine {
  public:
    /// Opens the default audio device unless `mute`; silent when there is none.
    explicit SdlAudio(bool mute);
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    /// True when a device is open and sounds are heard.
    bool isAudible() const { return open_; }

    void preloadBackgroundMusic(const std::string& path) override;
    void playBackgroundMusic(const std::string& path, bool loop) override;
    void stopBackgroundMusic(bool releaseData = false) override;
    bool isBackgroundMusicPlaying() const override;
    void preloadEffect(const std::string& path) override;
    unsigned playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) override;
    void stopAllEffects() override;
    float getEffectsVolume() const override { return effectsVolume_; }
    void setEffectsVolume(float volume) override;
    float getBackgroundMusicVolume() const override { return musicVolume_; }
    void setBackgroundMusicVolume(float volume) override;
    /// Stops every sound and frees every decoded one (and what was reported); the next use
    /// decodes the file again.
    void unloadAll();

  private:
    /// The full path, or "" (logged once per name) when no search path has the file.
    std::string resolve(const std::string& path);
    Mix_Music* music(const std::string& path);
    Mix_Chunk* effect(const std::string& path);
    void reportOnce(const std::string& path, const char* what);

    bool open_ = false;
    std::map<std::string, Mix_Chunk*> effects_; // by full path; null = cannot be decoded
    std::map<std::string, Mix_Music*> musics_;
    std::set<std::string> reported_;
    std::string musicPath_;
    bool musicPlaying_ = false; // what the game asked for, heard or not
    float effectsVolume_ = 1, musicVolume_ = 1;
    unsigned nextId_ = 1;
};

} // namespace engine::sdl
