// The level editor's background bot: plays the level being edited many times with a bot and
// gives the figures of the games so far, restarting whenever the level changes. Where the games
// run is a runner's business (worker processes on the desktop, Web Workers in the browser); the
// figures are gathered the same way for both, so they are merryden-sim's for the same seed and
// games.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Bot.h"
#include "data/LevelSource.h"

/// Plays the editor's bot games outside the editor's own process and hands back their lines.
class EditorGameRunner {
  public:
    virtual ~EditorGameRunner() = default;
    /// Drops any games under way and starts runs 0 .. options.runs - 1 of the level file `bytes`
    /// (level number `mapId`), with options.bot and options.seed. False, with the reason, when
    /// they cannot start.
    virtual bool start(int mapId, const std::vector<uint8_t>& bytes, const BotOptions& options,
                       std::string& error) = 0;
    /// Stops the games; lines still on their way are dropped.
    virtual void stop() = 0;
    /// Appends the game lines (EditorGames::gameLine) that came in since the last call, without
    /// waiting. False, with the reason, once the games have stopped for good.
    virtual bool readLines(std::vector<std::string>& lines, std::string& error) = 0;
    /// Whether the search bot can play here (its look-ahead needs processes of its own).
    virtual bool canSearch() const = 0;
};

class EditorBot {
  public:
    /// Games per level for each bot: the greedy bot's sweep, fewer for the slow search bot.
    static constexpr int kGreedyRuns = 200;
    static constexpr int kSearchRuns = 40;

    explicit EditorBot(std::unique_ptr<EditorGameRunner> runner, int greedyRuns = kGreedyRuns,
                       int searchRuns = kSearchRuns);
    ~EditorBot();
    /// The figures so far in words for level `mapId` as `words` (restarting the games when the
    /// level or the bot changed); `search` asks for the search bot where it can play.
    std::string figures(int mapId, const LevelWords& words, bool hasErrors, bool search);
    /// The games finished so far, counted from the first run without a gap.
    int games() const;
    /// merryden-sim's JSON line for those games ("" before the first).
    std::string json() const;
    bool canSearch() const { return runner_->canSearch(); }

  private:
    void restart(int mapId, const LevelWords& words, bool search);
    void stop();
    void collect();

    std::unique_ptr<EditorGameRunner> runner_;
    int greedyRuns_, searchRuns_;
    int mapId_ = 0;
    LevelWords words_{};
    bool started_ = false, running_ = false, search_ = false, failed_ = false;
    std::string failure_;
    BotOptions options_;
    std::vector<GameOutcome> outcomes_;
    std::vector<bool> have_;
};
