// Forked copies of the simulator: one child that computes a value from the current state (the
// search bot's look-ahead plays a swap out on a copy of the whole game), and a pool of workers
// that play games side by side and send their results back as lines. Needs fork(); where there
// is none, canFork() is false and the callers do the work in this process.
#pragma once

#include <functional>
#include <string>

namespace sim {

/// True where this process can be copied with fork().
bool canFork();

/// The cores this process may run on (its CPU affinity where the system says, else all cores).
int availableCores();

/// Runs `work` in a copy of this process and hands back the text it returns. False when no copy
/// could be made or it ended without an answer (it crashed). This process is not changed.
bool runInChild(const std::function<std::string()>& work, std::string& answer);

/// Where a worker writes its lines for the parent.
class LineWriter {
  public:
    explicit LineWriter(int fd) : fd(fd) {}
    /// Writes `line` and a newline; false when the parent is gone.
    bool write(const std::string& line);

  private:
    int fd;
};

/// Runs work(w, writer) in `workers` copies of this process (w = 0 .. workers-1). Each line a
/// worker writes reaches onLine(w, line) here as it arrives; when onLine returns false the
/// workers still running are stopped. False, with `error` set, when a worker could not be
/// started or ended abnormally before finishing its work (unless stopped).
bool runWorkers(int workers, const std::function<void(int, LineWriter&)>& work,
                const std::function<bool(int, const std::string&)>& onLine, std::string& error);

} // namespace sim
