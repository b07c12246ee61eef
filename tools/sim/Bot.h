// The simulator's bots: play a level many times to its end through the board's touch handlers
// and print one line of JSON per level with its pass rate, stars, scores and a verdict.
#pragma once

#include <string>

#include "engine/testing/Harness.h"

struct BotOptions {
    std::string bot;        ///< "random" or "greedy"
    int runs = 20;          ///< games per level; run r plays with seed `seed + r`
    unsigned long seed = 1; ///< the first run's seed
    std::string file;       ///< a level file, or "" for the levels below
    int firstLevel = -1;    ///< levels firstLevel..lastLevel from the assets folder
    int lastLevel = -1;
    bool check = false; ///< the board's invariants after every frame
};

struct LevelReport {
    int status = 0;            ///< 0, 1 (cannot be read, or unplayable) or 3 (broken invariant)
    std::string json;          ///< the level's line when status is 0
    double virtualSeconds = 0; ///< of all games played
};

/// Plays one level `options.runs` times: level `level` of the assets folder, or options.file.
LevelReport playLevel(const BotOptions& options, const engine::testing::HarnessOptions& engineOptions,
                      int level);

/// True for a bot that runBots knows.
bool isBotName(const std::string& name);

/// Plays every level of `options`; the exit status: 0, 1 when a level cannot be read or is
/// unplayable (the other levels are still played), 3 when --check found a broken invariant.
int runBots(const BotOptions& options, const engine::testing::HarnessOptions& engineOptions);
