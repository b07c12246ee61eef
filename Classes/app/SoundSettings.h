// The music and effects switches, and the comfort switches (app/Comfort.h), kept across restarts: a small
// property list ("sound.xml") beside the player's save, written atomically whenever a switch is toggled. The
// save itself keeps only the player record.
#pragma once

#include <string>

class SoundSettings {
  public:
    static constexpr const char* kFileName = "sound.xml";
    static constexpr const char* kMusicKey = "music";
    static constexpr const char* kEffectsKey = "effects";
    /// Larger files are not read (like the save's limit; a real one is under 300 bytes).
    static constexpr long long kMaxFileBytes = 1024 * 1024;

    /// Sets the sound manager's switches from the file; a missing file leaves both on, a broken
    /// or huge one too (logged with its path and the reason; it is replaced on the next save), and
    /// a switch whose value is a dictionary or an array stays on (logged). The comfort switches
    /// start from their defaults (reduced motion as the system asks, larger text off) and a key
    /// in the file overrides them.
    static void load();
    /// Writes the sound manager's switches and the comfort switches. False (logged) when the file cannot be
    /// written.
    static bool save();
    /// Full path of the file in the writable folder.
    static std::string getFilePath();
};
