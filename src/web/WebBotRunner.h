// The editor's bot games in the browser: Web Workers (bot-worker.js) each load the game's own
// wasm without its main and play a share of the runs, posting one game line per game. No game
// runs on the page's thread, so the editor stays smooth; a worker takes a new level between two
// games. See docs/web.md, "The level editor".
#pragma once

#include <string>
#include <vector>

#include "EditorBot.h"

class WebBotRunner : public EditorGameRunner {
  public:
    ~WebBotRunner() override;
    bool start(int mapId, const std::vector<uint8_t>& bytes, const BotOptions& options,
               std::string& error) override;
    void stop() override;
    bool readLines(std::vector<std::string>& lines, std::string& error) override;
    /// The search bot's look-ahead forks processes, which a browser has not.
    bool canSearch() const override { return false; }

  private:
    int job_ = 0; ///< the games under way; lines of an older job are dropped
};
