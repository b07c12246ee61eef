// A program started beside this one whose standard output comes back line by line without ever
// blocking the frame: the level editor's bot games run in such workers. Desktop only; where
// processes cannot be started (the browser), start() says so.
#pragma once

#include <string>
#include <vector>

namespace engine::sdl {

class ChildProcess {
  public:
    ChildProcess() = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    /// Stops the program if it still runs.
    ~ChildProcess();

    /// Runs args[0] with the arguments args[1..] (no shell: nothing in them is interpreted), its
    /// standard error discarded. False,
    /// with `error` saying why, when it cannot be started.
    bool start(const std::vector<std::string>& args, std::string& error);
    /// Appends the complete lines written since the last call; never waits.
    void readLines(std::vector<std::string>& lines);
    /// True once the program has closed its output (ended).
    bool finished() const { return finished_; }
    /// Ends the program and waits for it.
    void stop();

  private:
    int pid_ = -1;
    int fd_ = -1;
    bool finished_ = false;
    std::string partial_;
};

} // namespace engine::sdl
