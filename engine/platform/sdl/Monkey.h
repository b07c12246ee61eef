// A monkey: random but plausible play for soak tests. Taps weighted toward what can be pressed
// and toward the board's cells, drags between neighbouring cells, the back, Enter and Space
// keys, window-shape changes and waits, all through the platform's real input path (so a
// recording of the run replays it). After every frame a check of the caller's says whether
// the game is still sound; the first complaint ends the run. Its own generator is seeded, so a
// seed gives the same run; the game's generators are left alone.
#pragma once

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/Types.h"

namespace engine::sdl {

class Platform;

/// Where the monkey may aim, in design points, asked for before each action.
struct MonkeyTargets {
    std::vector<Vec2> buttons; ///< the centres of what can be pressed now
    std::vector<Vec2> cells;   ///< the centres of the board's cells (none outside a level)
    float cellStep = 0;        ///< from one cell to the next
};

class Monkey {
  public:
    using Targets = std::function<MonkeyTargets()>;
    /// After each frame: "" while all is well, else what is wrong.
    using Check = std::function<std::string()>;

    Monkey(Platform& platform, unsigned long seed, Targets targets, Check check)
        : platform_(platform), rng_(static_cast<std::mt19937::result_type>(seed)),
          targets_(std::move(targets)), check_(std::move(check)) {}

    /// Plays for `seconds` of game time. "" when the time ran out (or the game ended itself)
    /// with every check passed, else the first complaint with its frame.
    std::string run(double seconds);

  private:
    bool act();
    bool wait(double seconds);
    bool frame();
    double uniform(double low, double high);
    Vec2 somewhere();

    Platform& platform_;
    std::mt19937 rng_;
    Targets targets_;
    Check check_;
    std::string failure_;
};

} // namespace engine::sdl
