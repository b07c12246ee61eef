// The audio service of the browser build, on the page's Web Audio API (there is no SDL2_mixer for
// WebAssembly). Sound files are read through the engine's file search and handed to the browser
// to decode once each; music loops through a gain node of its own, effects through another. The
// browser keeps the audio context suspended until the first click, tap or key on the page, so
// nothing is heard before it; the calls are accepted all the same, and the music the game asked
// for starts with the first gesture.
#pragma once

#include <map>
#include <set>
#include <string>

#include "engine/Audio.h"

namespace engine::web {

class WebAudio : public AudioEngine {
  public:
    /// Makes the page's audio context unless `mute` (then every call is accepted and silent).
    explicit WebAudio(bool mute);
    ~WebAudio() override;
    WebAudio(const WebAudio&) = delete;
    WebAudio& operator=(const WebAudio&) = delete;

    void preloadBackgroundMusic(const std::string& path) override;
    void playBackgroundMusic(const std::string& path, bool loop) override;
    void stopBackgroundMusic(bool releaseData = false) override;
    bool isBackgroundMusicPlaying() const override { return musicPlaying_; }
    void preloadEffect(const std::string& path) override;
    unsigned playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) override;
    void stopAllEffects() override;
    float getEffectsVolume() const override { return effectsVolume_; }
    void setEffectsVolume(float volume) override;
    float getBackgroundMusicVolume() const override { return musicVolume_; }
    void setBackgroundMusicVolume(float volume) override;

    /// Whether the browser runs the audio context (after the first gesture).
    static bool isRunning();
    /// Sounds that started while the context ran, since the page loaded.
    static int heardCount();

  private:
    /// The browser's id for the decoded sound, loading it on first use; 0 when there is no file.
    int sound(const std::string& path);

    bool mute_;
    std::map<std::string, int> sounds_; // full path -> the browser's id
    std::set<std::string> reported_;
    bool musicPlaying_ = false;
    float effectsVolume_ = 1, musicVolume_ = 1;
    unsigned nextId_ = 1;
};

} // namespace engine::web
