/*
 * Plays bot games of the level being edited in child processes and turns their output into a line
 * of text. figures() is meant to be called again and again: it restarts the games when the level
 * or the kind of bot changes, collects whatever lines the workers have printed, and reports on the
 * games finished so far. The level reaches the workers through a temporary file that lives as long
 * as this object.
 */
#include "EditorBot.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>

#include "EditorGames.h"

namespace {
/// Workers at most: the editor stays responsive on the cores that are left.
constexpr unsigned kMaxWorkers = 4;
} // namespace

// The object's address goes into the hashed name, so two bots alive in one process get different
// files.
EditorBot::EditorBot(std::string program, std::string assets)
    : program_(std::move(program)), assets_(std::move(assets)) {
    std::error_code ec;
    file_ = (std::filesystem::temp_directory_path(ec) /
             ("merryden-editor-" +
              std::to_string(
                  std::hash<std::string>()(program_ + std::to_string(reinterpret_cast<uintptr_t>(this)))) +
              ".dat"))
                .string();
}

EditorBot::~EditorBot() {
    // The workers are stopped before the file they were given is removed.
    stop();
    std::error_code ec;
    std::filesystem::remove(file_, ec);
}

void EditorBot::stop() {
    workers_.clear(); // each stops its program
    running_ = false;
}

void EditorBot::restart(const LevelWords& words, bool search) {
    stop();
    words_ = words;
    search_ = search;
    failed_ = false;
    options_ = BotOptions();
    options_.bot = search ? "search" : "greedy";
    options_.runs = search ? kSearchRuns : kGreedyRuns;
    options_.seed = 1;
    options_.file = file_;
    outcomes_.assign(size_t(options_.runs), GameOutcome());
    have_.assign(size_t(options_.runs), false);
    const std::vector<uint8_t> bytes = LevelSource::toBytes(words);
    {
        // The inner scope closes the stream, and so flushes the level to disk, before any worker
        // is started on it.
        std::ofstream out(file_, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!out) {
            failed_ = true;
            failure_ = "the bot cannot write " + file_;
            return;
        }
    }
    // Half the cores, between 1 and 4: 6 cores give 3 workers, 16 give 4. hardware_concurrency()
    // may return 0 when the count is unknown, which still gives 1.
    const unsigned workers = std::clamp(std::thread::hardware_concurrency() / 2, 1u, kMaxWorkers);
    for (unsigned w = 0; w < workers; ++w) {
        auto p = std::make_unique<engine::sdl::ChildProcess>();
        std::string error;
        // Workers get the same file, seed and number of runs; only the index `w` out of `workers`
        // tells them apart.
        if (!p->start({program_, "--editor-bot", file_, options_.bot, std::to_string(options_.seed),
                       std::to_string(options_.runs), std::to_string(w), std::to_string(workers), assets_},
                      error)) {
            failed_ = true;
            failure_ = "the bot cannot start: " + error;
            // Ends the workers already started, so a partial set does not play on.
            stop();
            return;
        }
        workers_.push_back(std::move(p));
    }
    running_ = true;
}

std::string EditorBot::figures(const LevelWords& words, bool hasErrors, bool search) {
    if (hasErrors) {
        stop();
        // Forgetting the words makes the level count as changed once it passes again, which starts
        // its games anew.
        words_ = LevelWords{};
        return "The bot waits for a level that passes the check.";
    }
    // Catches the first call, when nothing has been played yet. After a failure outcomes_ is
    // already sized, so the same level is not retried on each call; the failure text stays until
    // the level or the bot changes.
    if (!running_ && !failed_ && outcomes_.empty())
        restart(words, search);
    else if (words != words_ || search != search_)
        restart(words, search);
    if (failed_) return failure_;
    std::vector<std::string> lines;
    for (auto& w : workers_)
        w->readLines(lines);
    for (const std::string& l : lines) {
        int run = -1;
        GameOutcome o;
        if (EditorGames::parseGameLine(l, run, o) && run < options_.runs) {
            outcomes_[size_t(run)] = o;
            have_[size_t(run)] = true;
        }
    }
    // The figures of the first games in run order: those merryden-sim gives for that many runs.
    size_t n = 0;
    // Workers finish out of order, so counting stops at the first gap: with games 0, 1 and 3 in, n
    // is 2 and game 3 waits for game 2.
    while (n < have_.size() && have_[n])
        ++n;
    std::vector<GameOutcome> done(outcomes_.begin(), outcomes_.begin() + long(n));
    std::string text = EditorGames::figuresText(options_, done);
    if (n < have_.size() && !done.empty() && done.front().status == 0) text += " (playing on)";
    return text;
}
