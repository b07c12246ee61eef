// Recording a session and playing it back on the SDL platform. The recorder listens to every
// input the platform hands the game and to the end of every step, and writes them as they come;
// the player hands the recorded inputs to the game at their frames, one fixed step after the
// other, and compares the game's state with the recorded hashes. What the state is and what the
// wall clock reads belong to the game: it passes them in as ReplayHooks.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Replay.h"

namespace engine::sdl {

class Platform;

struct ReplayHooks {
    /// The game's state now, in named parts (the text of each is hashed).
    std::function<std::vector<std::pair<std::string, std::string>>()> state;
    /// Playback: the wall clock reads `seconds` from now on.
    std::function<void(int64_t seconds)> setClock;
    /// Recording: the real wall clock, read between two steps.
    std::function<int64_t()> readClock;
};

class ReplayRecorder {
  public:
    ReplayRecorder(Platform& platform, ReplayHooks hooks) : platform_(platform), hooks_(std::move(hooks)) {}
    ~ReplayRecorder();
    ReplayRecorder(const ReplayRecorder&) = delete;
    ReplayRecorder& operator=(const ReplayRecorder&) = delete;

    /// Writes the start to `path` and listens from now on. False, with `error`, when the file
    /// cannot be written.
    bool start(const std::string& path, const Replay& header, std::string& error);
    /// What the game's wall clock reads while recording: the real clock as it was at the start
    /// of this step, so that every read in one step gives what playback will give.
    int64_t clock() const { return lastClock_; }
    /// Writes the end line and stops listening.
    void finish();

  private:
    Platform& platform_;
    ReplayHooks hooks_;
    ReplayWriter writer_;
    int64_t lastClock_ = 0;
};

/// The checks of the game's state: its parts and their hashes.
ReplayCheck checkState(uint64_t frame, const ReplayHooks& hooks);

class ReplayPlayer {
  public:
    /// Exit status when the game went another way than the recording.
    static constexpr int DIVERGED = 1;

    ReplayPlayer(Platform& platform, const Replay& replay, ReplayHooks hooks)
        : platform_(platform), replay_(replay), hooks_(std::move(hooks)) {}

    /// Plays the recording to its last frame, or to frame `until` when it is not 0. With
    /// `realTime`, waits between frames as the game did (a window). 0 when every check agreed,
    /// else DIVERGED with `message` naming the first frame and part that differ.
    int run(uint64_t until, bool realTime, std::string& message);
    /// The frame reached.
    uint64_t frame() const;

    // The same one step at a time, for a host that owns the loop (the browser's animation
    // frames): begin(), then step() until it returns false, then finish().
    /// Sets the recorded clock and shuts the user's own input out.
    void begin(uint64_t until);
    /// Checks the state at this frame, hands over its inputs and runs one step (drawn when
    /// `draw`). False once playback is over: the last frame reached, a check that differs
    /// (status() DIVERGED, message()), or the game ended.
    bool step(bool draw = true);
    /// Lets the user's input in again.
    void finish();
    int status() const { return status_; }
    const std::string& message() const { return message_; }

  private:
    Platform& platform_;
    const Replay& replay_;
    ReplayHooks hooks_;
    uint64_t last_ = 0;
    size_t nextEvent_ = 0, nextCheck_ = 0;
    int status_ = 0;
    bool over_ = false;
    std::string message_;
};

} // namespace engine::sdl
