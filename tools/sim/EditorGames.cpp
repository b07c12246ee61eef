/*
 * Both ends of the line protocol between the worker programs and the editor, and the wording of
 * the results. A worker enters at workerMain(), plays its share of the runs and prints a line per
 * game; the editor parses those lines back into outcomes and passes them to the figures functions.
 * The text is built from the same JSON that figuresJson() returns, so the two cannot disagree.
 */
#include "EditorGames.h"

#include <cmath>
#include <cstdio>
#include <sstream>

#include <nlohmann/json.hpp>

namespace EditorGames {

std::string gameLine(int run, const GameOutcome& o) {
    const GameResult& r = o.result;
    char buf[256];
    // Seconds with every digit, so that the averages come out as in one process.
    std::snprintf(buf, sizeof buf, "game %d %d %d %d %d %u %d %d %.17g %d %d", run, o.status, r.won ? 1 : 0,
                  r.stuck ? 1 : 0, r.stars, r.score, r.limitLeft, r.swaps, r.seconds, o.mapId, o.limitType);
    return buf;
}

// Reads the fields in the order gameLine() writes them, so the two must change together. When it
// returns false, `run` and `o` may already be partly filled.
bool parseGameLine(const std::string& line, int& run, GameOutcome& o) {
    std::istringstream in(line);
    std::string word;
    int won = 0, stuck = 0;
    if (!(in >> word) || word != "game") return false;
    if (!(in >> run >> o.status >> won >> stuck >> o.result.stars >> o.result.score >> o.result.limitLeft >>
          o.result.swaps >> o.result.seconds >> o.mapId >> o.limitType))
        return false;
    o.result.won = won != 0;
    o.result.stuck = stuck != 0;
    return run >= 0;
}

std::string playRun(const BotOptions& options, const engine::testing::HarnessOptions& engineOptions,
                    int run) {
    return gameLine(run, playGame(options, engineOptions, 0, run));
}

int playShare(const BotOptions& options, const engine::testing::HarnessOptions& engineOptions, int worker,
              int workers) {
    // Worker 1 of 3 with 8 runs plays 1, 4 and 7. Dealing the runs out in turn lets the unbroken
    // row from run 0 grow while all workers are still playing.
    for (int run = worker; run < options.runs; run += workers) {
        const GameOutcome o = playGame(options, engineOptions, 0, run);
        std::printf("%s\n", gameLine(run, o).c_str());
        // Output to a pipe is buffered in blocks, so without the flush the reader would get games
        // late and in bursts.
        std::fflush(stdout);
        if (o.status == 1) return 1; // the level cannot be played: no other game can either
    }
    return 0;
}

int workerMain(int argc, const char* const* argv) {
    // The program name, the --editor-bot switch and the seven values named in the usage line.
    if (argc != 9) {
        std::fprintf(stderr, "usage: merryden --editor-bot FILE BOT SEED RUNS WORKER WORKERS ASSETS\n");
        return 2;
    }
    BotOptions options;
    options.file = argv[2];
    options.bot = argv[3];
    if (!isBotName(options.bot)) return 2;
    options.seed = std::strtoul(argv[4], nullptr, 10);
    options.runs = std::atoi(argv[5]);
    const int worker = std::atoi(argv[6]), workers = std::atoi(argv[7]);
    // atoi gives 0 for text that is no number, so such RUNS or WORKERS end here. A worker count of
    // 0 would also keep playShare() on the same run for ever.
    if (options.runs < 1 || workers < 1 || worker < 0 || worker >= workers) return 2;
    engine::testing::HarnessOptions engineOptions;
    engineOptions.assetsDir = argv[8];
    return playShare(options, engineOptions, worker, workers);
}

std::string figuresJson(const BotOptions& options, const std::vector<GameOutcome>& outcomes) {
    BotOptions o = options;
    // The summary is asked for as many runs as have finished, not for the number planned.
    o.runs = int(outcomes.size());
    return summarize(o, outcomes).json;
}

std::string figuresText(const BotOptions& options, const std::vector<GameOutcome>& outcomes) {
    if (outcomes.empty()) return options.bot + " bot: playing the first games...";
    // One unplayable outcome decides the text, whatever the other games gave.
    for (const GameOutcome& o : outcomes)
        if (o.status != 0)
            return options.bot + " bot: the level cannot be played (no first board with a move)";
    // With exceptions switched off, bad JSON comes back as a discarded value.
    const nlohmann::json j = nlohmann::json::parse(figuresJson(options, outcomes), nullptr, false);
    if (j.is_discarded()) return options.bot + " bot: no figures";
    const double pass = j.value("passRate", 0.0);
    char buf[400];
    const bool timed = j.value("limitType", 1) == 2;
    // Indexing a const json does not add a missing key, so the summary must hold these keys, with
    // four star counts.
    const auto& left = j[timed ? "secondsLeftP50" : "movesLeftP50"];
    const auto& stars = j["stars"];
    // A player who wins as often as the bot needs 1 / pass rate tries on average.
    char triesText[32];
    // A pass rate of 0.25 gives "4.0". With no win in 200 games there is nothing to divide by, and
    // the text says "more than 200".
    std::snprintf(triesText, sizeof triesText, "%.1f", pass > 0 ? 1.0 / pass : 0.0);
    const std::string tries = pass > 0 ? triesText : "more than " + std::to_string(outcomes.size());
    std::snprintf(
        buf, sizeof buf,
        "%s bot, %zu games: passes %.0f %%, a casual player needs about %s tries; %s left on wins %s; "
        "stars 0/1/2/3: %d %d %d %d",
        options.bot.c_str(), outcomes.size(), pass * 100, tries.c_str(), timed ? "seconds" : "moves",
        left.is_null() ? "-" : std::to_string(left.get<long long>()).c_str(), stars[0].get<int>(),
        stars[1].get<int>(), stars[2].get<int>(), stars[3].get<int>());
    return buf;
}

} // namespace EditorGames
