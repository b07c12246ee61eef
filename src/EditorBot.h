// The editor's background bot on the desktop: worker copies of this program
// (`merryden --editor-bot ...`) play the level being edited and report each game; the figures
// restart whenever the level changes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Bot.h"
#include "data/LevelSource.h"
#include "sdl/ChildProcess.h"

class EditorBot {
  public:
    /// Games per level for each bot: the greedy bot's sweep, fewer for the slow search bot.
    static constexpr int kGreedyRuns = 200;
    static constexpr int kSearchRuns = 40;

    /// `program`: this program's path; `assets`: the assets folder the workers read.
    EditorBot(std::string program, std::string assets);
    ~EditorBot();
    /// The figures so far for `words` (restarting the games when they or the bot changed).
    std::string figures(const LevelWords& words, bool hasErrors, bool search);

  private:
    void restart(const LevelWords& words, bool search);
    void stop();

    std::string program_, assets_, file_;
    LevelWords words_{};
    bool running_ = false, search_ = false, failed_ = false;
    std::string failure_;
    BotOptions options_;
    std::vector<std::unique_ptr<engine::sdl::ChildProcess>> workers_;
    std::vector<GameOutcome> outcomes_;
    std::vector<bool> have_;
};
