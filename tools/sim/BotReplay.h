// Replays of the bots' games in the real game (merryden-sim --replay-out DIR). The simulator
// plays a bare board; the game program repeats a game in its real level scene, offscreen and
// recorded (merryden --bot-game PLAN --record FILE): the same level dealt from the same seed,
// the bot's drags made at the same moments of the board's rest. The plan is a small text file:
//
//   merryden-bot-game 1
//   level 2
//   seed 5
//   drag FROM TO WAIT ACCEPTED     one per drag (BotDrag), in order
//   end won|lost|stuck SCORE TAIL  what the game came to; TAIL frames after the last drag
//   goal SCORE                     the score when play stopped, before the end-of-level bonus
#pragma once

#include <string>
#include <vector>

#include "Bot.h"

/// The line the game program prints at the end of a repeated game: "bot-game: final score N".
inline constexpr const char* kFinalScore = "bot-game: final score ";

/// What the game program needs to repeat one game.
struct BotGamePlan {
    static constexpr const char* kMagic = "merryden-bot-game";
    static constexpr int kFormat = 1;

    int level = 0;
    unsigned long seed = 0;
    std::vector<BotDrag> drags;
    std::string result; ///< "won", "lost" or "stuck"
    unsigned score = 0;
    int tail = 0;
    long long goalScore = -1; ///< -1: play never stopped (a game given up)

    std::string toText() const;
    /// Reads a plan; false with `error` naming the line and what is wrong.
    bool fromText(const std::string& text, std::string& error);
};

/// The plan of game `result` of level `level` with seed `seed`.
BotGamePlan planOf(int level, unsigned long seed, const GameResult& result);

/// True when options.replayOut asks for this game's replay.
bool wantsReplay(const BotOptions& options, const GameResult& result);

/// The replay's file name in the folder: level-N-seed-S-won.replay (or -lost, -stuck).
std::string replayFileName(const BotGamePlan& plan);

/// Has the game program record the game into options.replayOut. "" when written (a note says
/// where, on standard error), else what went wrong (nothing is left in the folder then).
std::string writeReplay(const BotOptions& options, const std::string& assetsDir, const BotGamePlan& plan);

/// The game program beside this one (its folder, then the folder above): "" when none is found.
std::string findGameProgram();
