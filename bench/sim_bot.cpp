// The simulator's bots on shipped levels: games played to their end through the touch handlers
// with drawing off, the bot's choices included, one game after another in this process (one
// core; the search bot's look-ahead copies run one at a time too). Reported as virtual seconds
// of play per wall second and games per second per core.
#include <benchmark/benchmark.h>

#include <string>

#include "Bot.h"
#include "engine/Log.h"

namespace {

void BM_BotLevel(benchmark::State& state, const char* bot) {
    BotOptions options;
    options.bot = bot;
    options.runs = 5;
    options.firstLevel = options.lastLevel = int(state.range(0));
    engine::testing::HarnessOptions engineOptions;
    engineOptions.assetsDir = std::string(MERRYDEN_SOURCE_ASSETS) + "/";
    double simulated = 0;
    long games = 0;
    for (auto _ : state) {
        const LevelReport report = playLevel(options, engineOptions, options.firstLevel);
        if (report.status != 0) {
            state.SkipWithError("the level could not be played");
            break;
        }
        simulated += report.virtualSeconds;
        games += options.runs;
    }
    state.counters["sim_s_per_wall_s"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
    state.counters["games_per_s_per_core"] = benchmark::Counter(double(games), benchmark::Counter::kIsRate);
}
BENCHMARK_CAPTURE(BM_BotLevel, greedy, "greedy")
    ->Arg(3)
    ->Arg(23)
    ->Arg(58)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_BotLevel, search, "search")
    ->Arg(3)
    ->Arg(23)
    ->Arg(58)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_BotLevel, random, "random")
    ->Arg(3)
    ->Arg(23)
    ->Arg(58)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
