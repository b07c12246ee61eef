// Background music and sound effects under two switches (music, effects), on the engine's audio
// service. The switches live in memory only: every start begins with both on.
#pragma once

#include <string>
#include <vector>

#include "app/SoundType.h"

class SoundMgr {
  public:
    /// Appended to every sound name.
    static constexpr const char* kExtension = ".mp3";
    static constexpr const char* kBgMusic = "music/bg";

    /// The singleton, created on first use and never destroyed.
    static SoundMgr* getInstance();

    void preloadBgMusic();
    /// Every distinct effect file of the sound table.
    void preloadEffect();
    /// Starts the music, looping, when music is on.
    void playBgMusic();
    /// Toggles music; off stops the track, on starts it.
    void setMusicOn();
    /// Toggles effects; off stops every playing effect.
    void setSoundOn();
    /// Keeps both switches and the comfort switches for the next start (sound.xml, SoundSettings).
    /// False when not written.
    bool keepSwitches();
    /// Sets both switches and does nothing else.
    void setSoundStatus(bool on);
    /// The files of the type's row; nothing for a value outside 1-24.
    void playSound(SoundType type);
    void playSound(int type) { playSound(static_cast<SoundType>(type)); }
    /// Starts each file as an effect, in order, when effects are on and the volume is above 0.
    void playSound(std::vector<std::string> files);

    /// Full relative paths ("sound/clickbtn.mp3", ...) a type plays; empty outside 1-24.
    static std::vector<std::string> filesFor(int type);

    bool isMusicOn = true; ///< background music allowed
    bool isSoundOn = true; ///< effects allowed

  private:
    SoundMgr() = default;
};
