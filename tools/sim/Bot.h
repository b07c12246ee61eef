// The simulator's bots: play a level many times to its end through the board's touch handlers
// and print one line of JSON per level with its pass rate, stars, scores and a verdict.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/testing/Harness.h"

struct GameResult;

struct BotOptions {
    std::string bot;        ///< "random", "greedy" or "search"
    int runs = 20;          ///< games per level; run r plays with seed `seed + r`
    unsigned long seed = 1; ///< the first run's seed
    std::string file;       ///< a level file, or "" for the levels below
    int firstLevel = -1;    ///< levels firstLevel..lastLevel from the assets folder
    int lastLevel = -1;
    bool check = false;     ///< the board's invariants after every frame
    int jobs = 1;           ///< games played at once, in worker processes
    double think = 0;       ///< game seconds at rest before each move: a person's pace
    std::string replayOut;  ///< a folder: each game's replay in the real game is written there
    std::string replayOnly; ///< "", "won" or "lost": the games whose replays are written
    std::string game;       ///< the game program that records the replays
    /// Called after each game that was played to its end, in the process that played it (with
    /// --replay-out: writes its replay). False when that failed (exit status 4).
    std::function<bool(int level, unsigned long seed, const GameResult& result)> afterGame;
};

/// One of the bot's drags, as the real game repeats it to record a replay of the game.
struct BotDrag {
    int from = 0, to = 0;
    /// Frames the board had been at rest when the drag began (0: the frame it came to rest);
    /// -1: straight after the drag before, with no frame between (the board refused that one).
    int wait = 0;
    bool accepted = false; ///< the board took it as a move
};

/// What one game came to.
struct GameResult {
    bool won = false;
    bool stuck = false; ///< the game had to be given up: no swap, or no rest, for too long
    int stars = 0;      ///< of a win; a lost game counts as no star
    unsigned score = 0;
    int limitLeft = -1; ///< moves or seconds left when the goal was reached
    int swaps = 0;
    double seconds = 0;         ///< virtual seconds from the start to the window
    std::vector<BotDrag> drags; ///< every drag the bot made, in order
    int tail = 0;               ///< frames from the end of the last drag to the end of the game
    long long goalScore =
        -1; ///< the score when play stopped (goal reached or limit used up), before the bonus
    bool replayFailed = false; ///< --replay-out: this game's replay could not be written
};

/// One game of a level: the result, or why there is none.
struct GameOutcome {
    int status = 0;      ///< 0, 1 (cannot be read, or unplayable) or 3 (broken invariant)
    std::string message; ///< for status 1: what to print on standard error
    int mapId = 0;
    int limitType = 0;
    GameResult result;
};

struct LevelReport {
    int status = 0;            ///< 0, 1 (cannot be read, or unplayable) or 3 (broken invariant)
    std::string json;          ///< the level's line when status is 0
    double virtualSeconds = 0; ///< of all games played
    bool replayFailed = false; ///< a replay asked for could not be written
};

/// Plays run `run` (seed options.seed + run) of level `level` of the assets folder, or of
/// options.file. Each game starts from a fresh engine and player, so a game's result depends on
/// its level and seed only, never on the games played before it in the same process.
GameOutcome playGame(const BotOptions& options, const engine::testing::HarnessOptions& engineOptions,
                     int level, int run);

/// The level's report from the outcomes of its runs in run order (the first failure decides a
/// status other than 0; its message is printed on standard error).
LevelReport summarize(const BotOptions& options, const std::vector<GameOutcome>& outcomes);

/// Plays one level `options.runs` times in this process: level `level` of the assets folder,
/// or options.file.
LevelReport playLevel(const BotOptions& options, const engine::testing::HarnessOptions& engineOptions,
                      int level);

/// True for a bot that runBots knows.
bool isBotName(const std::string& name);

/// Plays every level of `options`, options.jobs games at a time; the exit status: 0, 1 when a
/// level cannot be read or is unplayable (the other levels are still played), 3 when --check
/// found a broken invariant, 4 when a replay asked for (replayOut) could not be written. The
/// lines are the same for any number of jobs.
int runBots(const BotOptions& options, const engine::testing::HarnessOptions& engineOptions);
