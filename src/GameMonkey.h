// The game's side of `merryden --monkey`: where the monkey may aim (what can be pressed on the
// screen now, the running board's cells), what is checked after every frame (the player record in
// range, stars never lost, the board's invariants, no error logged), the pre-filled record of a
// seasoned player, and that the save loads again once the run is over.
#pragma once

#include <string>
#include <vector>

#include "sdl/Monkey.h"

namespace GameMonkey {

/// The monkey's targets on the running scene.
engine::sdl::MonkeyTargets targets();

/// Checks after every frame; remembers the stars it saw so that losing one is caught.
class Checker {
  public:
    /// Starts keeping the log's error lines (they are still written to standard error).
    Checker();
    ~Checker();
    /// "" while all is well, else what is wrong.
    std::string check();
    /// After the run and the game's own save: the save reads back with the stars last seen.
    std::string checkSaveLoads();

  private:
    std::vector<int> stars_;
};

/// A seasoned player's record in the data folder: levels 1-89 passed, no hearts, much gold.
void writeSeasonedRecord();

} // namespace GameMonkey
