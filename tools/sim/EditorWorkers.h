// The editor's bot games on the desktop: worker copies of the game (`merryden --editor-bot ...`)
// each play a share of the runs of the level written to a file of its own and print one line per
// game, read here without ever waiting.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "EditorBot.h"
#include "sdl/ChildProcess.h"

class ProcessGameRunner : public EditorGameRunner {
  public:
    /// `program`: the game's path; `assets`: the assets folder the workers read; `workers`: how
    /// many play at once (0: half the cores, at most 4).
    ProcessGameRunner(std::string program, std::string assets, unsigned workers = 0);
    ~ProcessGameRunner() override;

    bool start(int mapId, const std::vector<uint8_t>& bytes, const BotOptions& options,
               std::string& error) override;
    void stop() override;
    bool readLines(std::vector<std::string>& lines, std::string& error) override;
    bool canSearch() const override;

  private:
    std::string program_, assets_, folder_;
    unsigned workers_;
    std::vector<std::unique_ptr<engine::sdl::ChildProcess>> running_;
};
