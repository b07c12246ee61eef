// The level editor's bot games: a worker plays its share of a level's runs and writes one line per
// game; the editor gathers the lines from its workers and shows the figures of the games so far,
// the same figures merryden-sim gives for the same seed and number of games.
#pragma once

#include <string>
#include <vector>

#include "Bot.h"

namespace EditorGames {

/// "game RUN STATUS WON STUCK STARS SCORE LEFT SWAPS SECONDS MAPID LIMITTYPE"
std::string gameLine(int run, const GameOutcome& outcome);
/// False for a line that is not a game line.
bool parseGameLine(const std::string& line, int& run, GameOutcome& outcome);
/// Plays run `run` of options.file and gives its game line (what a worker prints for it).
std::string playRun(const BotOptions& options, const engine::testing::HarnessOptions& engineOptions, int run);
/// Plays runs worker, worker + workers, ... below options.runs of options.file and prints their
/// lines on standard output as they end.
int playShare(const BotOptions& options, const engine::testing::HarnessOptions& engineOptions, int worker,
              int workers);
/// The worker program's main: `merryden --editor-bot FILE BOT SEED RUNS WORKER WORKERS ASSETS`.
int workerMain(int argc, const char* const* argv);
/// summarize()'s line for the games so far, in run order.
std::string figuresJson(const BotOptions& options, const std::vector<GameOutcome>& outcomes);
/// The figures in words for the editor: pass rate, tries a casual player needs, what is left on
/// wins, the star spread and how many games they come from.
std::string figuresText(const BotOptions& options, const std::vector<GameOutcome>& outcomes);

} // namespace EditorGames
