// Replays: what a session needs to be played again, frame for frame. The platform hands every
// input to the game as an InputEvent (design points, engine key codes, window shapes, the wall
// clock's seconds); a recording is the start (version, seed, window size, the player's files)
// and those events with the frame they arrived in, plus short hashes of the game's state every
// so often so that a playback can say where it first went another way. The text format is in
// docs/replay.md. Nothing here knows the game: the state to hash comes from a callback.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace engine {

/// One input as the game receives it.
struct InputEvent {
    enum class Kind {
        TouchBegan, ///< id, x, y (design points), button (a TouchButton)
        TouchMoved,
        TouchEnded,
        KeyDown, ///< key (an engine KeyCode), modifiers (KeyModifier bits)
        KeyUp,
        Wheel,      ///< notches, x, y
        Shape,      ///< width, height: the frame in pixels
        Background, ///< the window was hidden or the app sent away
        Foreground,
        Clock, ///< seconds: what the wall clock read from this frame on
        Quit,
        Deal, ///< seed: the game deals its next level from this seed (a tool's game, replayed)
    };
    Kind kind = Kind::Quit;
    int id = 0;
    float x = 0, y = 0;
    int button = 0; ///< TouchButton: 0 the left button or a finger, 1 the right, 2 the middle
    int key = 0;
    unsigned modifiers = 0;
    float notches = 0;
    int width = 0, height = 0;
    int64_t seconds = 0;
    uint64_t seed = 0;

    bool operator==(const InputEvent& o) const;
};

/// A named part of the game's state and its hash ("board", "player", ...).
using StatePart = std::pair<std::string, uint32_t>;

struct ReplayCheck {
    uint64_t frame = 0;
    std::vector<StatePart> parts;
};

struct Replay {
    static constexpr int kFormat = 1;
    /// The game's state is hashed every this many frames.
    static constexpr uint64_t kCheckEvery = 60;

    std::string version; ///< the program that recorded it
    unsigned long seed = 0;
    int width = 0, height = 0; ///< the window (or surface) at the start, pixels
    int64_t clock = 0;         ///< the wall clock's seconds at the start
    /// Files of the player's data folder at the start, by name (user.xml, sound.xml), byte for
    /// byte; a name that is missing had no file.
    std::map<std::string, std::string> files;
    std::vector<std::pair<uint64_t, InputEvent>> events; ///< in frame order
    std::vector<ReplayCheck> checks;                     ///< in frame order
    bool ended = false;                                  ///< the recording closed normally (its "end" line)
    uint64_t endFrame = 0;                               ///< the last frame it names
};

/// 32-bit FNV-1a: the short hash of a state part.
uint32_t replayHash(const std::string& text);

/// Writes a recording as the game goes: each line is flushed when written, so a crash leaves a
/// file that plays up to the crash.
class ReplayWriter {
  public:
    ReplayWriter() = default;
    ~ReplayWriter();
    ReplayWriter(const ReplayWriter&) = delete;
    ReplayWriter& operator=(const ReplayWriter&) = delete;

    /// Creates `path` and writes the start. False, with `error` set, when it cannot be written.
    bool open(const std::string& path, const Replay& start, std::string& error);
    bool isOpen() const { return file_ != nullptr; }
    void event(uint64_t frame, const InputEvent& e);
    void check(const ReplayCheck& c);
    /// The closing line; the file is closed.
    void end(uint64_t frame);

  private:
    void line(const std::string& text);
    std::FILE* file_ = nullptr;
};

/// Reads a whole recording. False, with `error` saying the line and what is wrong, for a file
/// that is not a recording, is of another format, is cut off in a line, or was edited into
/// something that cannot be played (unknown events, frames out of order, bad numbers).
bool readReplay(const std::string& path, Replay& out, std::string& error);

/// The text of one event line and back (for tests and tools).
std::string formatReplayEvent(uint64_t frame, const InputEvent& e);

} // namespace engine
