// Judges a level file: values that are invalid (the game would repair or ignore them) and
// layouts that cannot be played (a goal without its pieces, a road without an exit, a board
// that is never refilled). Used by the level tool and the tests of the shipped levels.
#pragma once

#include <string>
#include <vector>

#include "data/LevelSource.h"

struct LevelIssue {
    bool error;       ///< true: invalid or unplayable; false: a warning worth a look
    int cell;         ///< the cell concerned, or -1 for the level as a whole
    std::string text; ///< what is wrong, in a sentence
};

class LevelCheck {
  public:
    /// Every problem found, errors and warnings, in a stable order (header first, then cells).
    static std::vector<LevelIssue> check(const LevelWords& words);
    static bool hasErrors(const std::vector<LevelIssue>& issues);
    /// "error: r4c3: portal to a hole" and the like.
    static std::string format(const LevelIssue& issue);

    /// Cells that new pieces can reach: fill entries, what lies below them, portal targets and
    /// diagonal slides, with holes, volcanoes and road ends as permanent walls.
    static std::vector<bool> fedCells(const LevelWords& words);
};
