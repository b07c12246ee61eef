/*
 * Plays the editor's games in child processes that run the game program itself. start() writes the
 * level to a file in a private temporary folder and launches the workers on it, readLines() polls
 * their output, and stop() drops them. The folder is made on the first start, reused by later ones
 * and removed with the runner.
 */
#include "EditorWorkers.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "Processes.h"

namespace {
/// Workers at most: the editor stays responsive on the cores that are left.
constexpr unsigned kMaxWorkers = 4;
} // namespace

// With `workers` 0, 6 cores give 3 workers and 16 give 4. An unknown core count is reported as 0
// and still gives 1.
ProcessGameRunner::ProcessGameRunner(std::string program, std::string assets, unsigned workers)
    : program_(std::move(program)), assets_(std::move(assets)),
      workers_(workers ? workers : std::clamp(std::thread::hardware_concurrency() / 2, 1u, kMaxWorkers)) {}

// The workers go first, as they read from the folder. The error code keeps a failed removal from
// throwing out of the destructor.
ProcessGameRunner::~ProcessGameRunner() {
    stop();
    std::error_code ec;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
}

void ProcessGameRunner::stop() {
    running_.clear(); // each stops its program
}

bool ProcessGameRunner::start(int mapId, const std::vector<uint8_t>& bytes, const BotOptions& options,
                              std::string& error) {
    namespace fs = std::filesystem;
    // The old workers must be gone before their level file is written over below.
    stop();
    std::error_code ec;
    // A folder of this editor's own, so that the file can carry the level's number in its name
    // (map_N.dat), which the games read as the simulator does.
    if (folder_.empty()) {
        std::random_device random;
        const fs::path base = fs::temp_directory_path(ec);
        for (int attempt = 0; attempt < 20 && folder_.empty(); ++attempt) {
            const fs::path dir = base / ("merryden-editor-" + std::to_string(random() % 100000000));
            // False also when the name is already taken, so that another number is drawn and no
            // foreign folder is adopted.
            if (fs::create_directory(dir, ec)) folder_ = dir.string();
        }
        if (folder_.empty()) {
            error = "cannot make a folder for the level in " + base.string();
            return false;
        }
    }
    const std::string file = (fs::path(folder_) / ("map_" + std::to_string(mapId) + ".dat")).string();
    {
        // The block around the stream closes the file before any worker opens it.
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!out) {
            error = "cannot write " + file;
            return false;
        }
    }
    for (unsigned w = 0; w < workers_; ++w) {
        auto p = std::make_unique<engine::sdl::ChildProcess>();
        if (!p->start({program_, "--editor-bot", file, options.bot, std::to_string(options.seed),
                       std::to_string(options.runs), std::to_string(w), std::to_string(workers_), assets_},
                      error)) {
            // Without this worker its share of the runs would stay empty, so the ones already
            // started are dropped too.
            stop();
            return false;
        }
        running_.push_back(std::move(p));
    }
    return true;
}

bool ProcessGameRunner::readLines(std::vector<std::string>& lines, std::string& error) {
    bool anyRunning = false;
    for (auto& w : running_) {
        w->readLines(lines);
        anyRunning = anyRunning || !w->finished();
    }
    // The end is reported only when every worker has finished. An empty pool is not an end.
    if (anyRunning || running_.empty()) return true;
    error = "its worker programs have ended";
    return false;
}

bool ProcessGameRunner::canSearch() const {
    return sim::canFork();
}
