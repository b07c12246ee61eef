// The audio service: one background music track and short effects. The platform installs a
// real implementation; the default one plays nothing and records the calls, so tests can see
// what would have played. Paths are relative names resolved by the file search.
#pragma once

#include <string>
#include <vector>

namespace engine {

class AudioEngine {
  public:
    virtual ~AudioEngine() = default;
    /// The installed service (a RecordingAudio until the platform installs its own).
    static AudioEngine* getInstance();
    /// Not owned; null restores the recording one.
    static void setInstance(AudioEngine* audio);

    virtual void preloadBackgroundMusic(const std::string& path) = 0;
    virtual void playBackgroundMusic(const std::string& path, bool loop) = 0;
    virtual void stopBackgroundMusic(bool releaseData = false) = 0;
    virtual bool isBackgroundMusicPlaying() const = 0;
    virtual void preloadEffect(const std::string& path) = 0;
    /// Returns an id (0 when nothing plays). Pitch 1 = normal, pan -1..1, gain 0..1.
    virtual unsigned playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) = 0;
    virtual void stopAllEffects() = 0;
    /// 0..1.
    virtual float getEffectsVolume() const = 0;
    virtual void setEffectsVolume(float volume) = 0;
    virtual float getBackgroundMusicVolume() const = 0;
    virtual void setBackgroundMusicVolume(float volume) = 0;
};

/// Plays nothing; remembers every call as a line such as "playEffect sound/clickbtn.mp3".
class RecordingAudio : public AudioEngine {
  public:
    void preloadBackgroundMusic(const std::string& path) override;
    void playBackgroundMusic(const std::string& path, bool loop) override;
    void stopBackgroundMusic(bool releaseData) override;
    bool isBackgroundMusicPlaying() const override { return musicPlaying_; }
    void preloadEffect(const std::string& path) override;
    unsigned playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) override;
    void stopAllEffects() override;
    float getEffectsVolume() const override { return effectsVolume_; }
    void setEffectsVolume(float v) override { effectsVolume_ = v; }
    float getBackgroundMusicVolume() const override { return musicVolume_; }
    void setBackgroundMusicVolume(float v) override { musicVolume_ = v; }

    const std::vector<std::string>& calls() const { return calls_; }
    /// Paths of the effects started so far.
    std::vector<std::string> playedEffects() const;
    const std::string& currentMusic() const { return music_; }
    void clear();

  private:
    std::vector<std::string> calls_;
    std::string music_;
    bool musicPlaying_ = false;
    float effectsVolume_ = 1, musicVolume_ = 1;
    unsigned nextId_ = 1;
};

} // namespace engine
