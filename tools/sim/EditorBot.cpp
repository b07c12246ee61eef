/*
 * Keeps the figures for one level and one bot up to date while a runner plays the games elsewhere.
 * Each call of figures() drives everything: it restarts the games if the level or bot changed,
 * takes in the lines that have arrived, and words a text from the games finished without a gap.
 * There is no waiting, so the caller has to keep asking.
 */
#include "EditorBot.h"

#include "EditorGames.h"

EditorBot::EditorBot(std::unique_ptr<EditorGameRunner> runner, int greedyRuns, int searchRuns)
    : runner_(std::move(runner)), greedyRuns_(greedyRuns), searchRuns_(searchRuns) {}

EditorBot::~EditorBot() {
    stop();
}

void EditorBot::stop() {
    if (running_) runner_->stop();
    running_ = false;
}

void EditorBot::restart(int mapId, const LevelWords& words, bool search) {
    stop();
    started_ = true;
    mapId_ = mapId;
    words_ = words;
    search_ = search;
    failed_ = false;
    options_ = BotOptions();
    options_.bot = search ? "search" : "greedy";
    options_.runs = search ? searchRuns_ : greedyRuns_;
    options_.seed = 1;
    // Both lists hold one slot per run, as lines may arrive in another order than the runs.
    outcomes_.assign(size_t(options_.runs), GameOutcome());
    have_.assign(size_t(options_.runs), false);
    std::string error;
    if (!runner_->start(mapId, LevelSource::toBytes(words), options_, error)) {
        failed_ = true;
        failure_ = "the bot cannot start: " + error;
        return;
    }
    running_ = true;
}

void EditorBot::collect() {
    if (!running_) return;
    std::vector<std::string> lines;
    std::string error;
    // The lines are stored before `on` is looked at, since the last call may bring lines and the
    // end together.
    const bool on = runner_->readLines(lines, error);
    for (const std::string& l : lines) {
        int run = -1;
        GameOutcome o;
        // parseGameLine() refuses negative runs and this test the ones too high, so the index fits
        // both lists.
        if (EditorGames::parseGameLine(l, run, o) && run < options_.runs) {
            outcomes_[size_t(run)] = o;
            have_[size_t(run)] = true;
        }
    }
    if (on) return;
    // Games end early only when one found the level unplayable (and says so); otherwise the
    // runner lost them.
    const int n = games();
    for (int r = 0; r < n; ++r)
        if (outcomes_[size_t(r)].status != 0) return stop();
    if (n < options_.runs) {
        failed_ = true;
        failure_ = "the bot stopped: " + error;
    }
    stop();
}

// With runs 0, 1 and 3 in, this gives 2; run 3 counts once run 2 arrives.
int EditorBot::games() const {
    int n = 0;
    while (n < int(have_.size()) && have_[size_t(n)])
        ++n;
    return n;
}

std::string EditorBot::json() const {
    const int n = games();
    if (n == 0) return "";
    return EditorGames::figuresJson(options_,
                                    std::vector<GameOutcome>(outcomes_.begin(), outcomes_.begin() + n));
}

std::string EditorBot::figures(int mapId, const LevelWords& words, bool hasErrors, bool search) {
    if (hasErrors) {
        stop();
        started_ = false;
        have_.clear();
        return "The bot waits for a level that passes the check.";
    }
    // Settled before the comparison below, so that search_ holds the bot really playing and an
    // unchanged request does not restart it.
    search = search && runner_->canSearch();
    if (!started_ || words != words_ || mapId != mapId_ || search != search_) restart(mapId, words, search);
    collect();
    // A failure stays until the level or the bot changes, because only restart() clears it.
    if (failed_) return failure_;
    // The figures of the first games in run order: those merryden-sim gives for that many runs.
    const int n = games();
    const std::vector<GameOutcome> done(outcomes_.begin(), outcomes_.begin() + n);
    std::string text = EditorGames::figuresText(options_, done);
    if (n < options_.runs && !done.empty() && done.front().status == 0) text += " (playing on)";
    return text;
}
