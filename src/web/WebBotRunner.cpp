/*
 * Passes the editor bot's games from the page to Web Workers and collects their result lines.
 * `start()` posts a numbered job to the workers, whose messages pile up in `Module.mdBot` until
 * `readLines()` drains them. Each `start()` and `stop()` takes a new job number, which is how late
 * lines of an earlier job are recognised. `md_bot_game` is the other end, called inside a worker
 * to play a single run.
 */
#include "WebBotRunner.h"

#include <emscripten.h>

#include <cstdlib>
#include <sstream>

#include "EditorGames.h"

namespace {
constexpr const char* kAssetsDir = "/assets/";
} // namespace

// clang-format off
// Starts (or reuses) the workers and hands each its share of job `job`: 1, or 0 with the reason
// in Module.mdBot.failure when the page cannot run workers.
EM_JS(int, md_bot_start, (int job, int mapId, const uint8_t* bytes, int size, const char* bot, double seed,
                          int runs), {
    var b = Module.mdBot || (Module.mdBot = {workers: [], lines: [], job: 0, failure: ''});
    if (typeof Worker !== 'function') { b.failure = 'this browser has no Web Workers'; return 0; }
    if (b.workers.length === 0) {
        // Half the processor's threads, but at least 1 and at most 2: 8 threads give 2 workers, 2
        // give 1, and an unknown number counts as 2.
        var count = Math.max(1, Math.min(2, Math.floor((navigator.hardwareConcurrency || 2) / 2)));
        for (var i = 0; i < count; i++) {
            var w = new Worker('bot-worker.js');
            w.onmessage = function (e) {
                var m = e.data;
                if (m.failure) { b.failure = m.failure; console.warn('Editor bot: ' + m.failure); return; }
                // A worker may still be finishing a game of the previous job when a new one
                // starts; its line carries the old number and is dropped.
                if (m.job === b.job) b.lines.push(m.line);
            };
            w.onerror = function (e) {
                b.failure = 'a worker failed: ' + (e.message || 'error');
                console.warn('Editor bot: ' + b.failure);
                // The failure is already kept and logged above, so the browser's own report of it
                // is suppressed.
                e.preventDefault();
            };
            b.workers.push(w);
        }
    }
    b.job = job;
    b.lines = [];
    var level = HEAPU8.slice(bytes, bytes + size);
    var name = UTF8ToString(bot);
    b.workers.forEach(function (w, i) {
        // Every worker gets the same seed and total, and its index with the worker count tells it
        // which share is its own. `level` is a copy cut from the heap, so only the level's bytes
        // are sent.
        w.postMessage({job: job, mapId: mapId, bytes: level, bot: name, seed: seed, runs: runs, worker: i,
                       workers: b.workers.length});
    });
    return 1;
});
// Does nothing if no job was ever started. Otherwise the page moves to the new number at once,
// without waiting for the workers to react.
EM_JS(void, md_bot_stop, (int job), {
    var b = Module.mdBot;
    if (!b) return;
    b.job = job;
    b.lines = [];
    b.workers.forEach(function (w) { w.postMessage({job: job, stop: true}); });
});
// The lines that came in since the last call, one per line, in memory the caller frees; null
// when there are none.
EM_JS(char*, md_bot_take_lines, (), {
    var b = Module.mdBot;
    if (!b || b.lines.length === 0) return 0;
    var text = b.lines.join('\n');
    b.lines = [];
    return allocateUTF8(text);
});
// The reason is copied for the caller to free, null when there is none. Unlike the lines, it is
// not cleared by reading.
EM_JS(char*, md_bot_failure, (), {
    var b = Module.mdBot;
    return b && b.failure ? allocateUTF8(b.failure) : 0;
});
// clang-format on

WebBotRunner::~WebBotRunner() {
    stop();
}

bool WebBotRunner::start(int mapId, const std::vector<uint8_t>& bytes, const BotOptions& options,
                         std::string& error) {
    ++job_;
    // The seed crosses to JavaScript as a double, which holds any 32-bit value exactly.
    if (md_bot_start(job_, mapId, bytes.data(), int(bytes.size()), options.bot.c_str(), double(options.seed),
                     options.runs))
        return true;
    char* why = md_bot_failure();
    error = why ? why : "the page cannot run the bot";
    // Freeing null is allowed, so the fallback text needs no case of its own.
    std::free(why);
    return false;
}

void WebBotRunner::stop() {
    // After job 1, stopping sends 2, so a line still tagged 1 no longer matches. The workers
    // themselves stay alive for the next start.
    md_bot_stop(++job_);
}

// Appends to `lines` without clearing it. Lines are taken before the failure is looked at, so
// finished games are delivered even when this returns false.
bool WebBotRunner::readLines(std::vector<std::string>& lines, std::string& error) {
    if (char* text = md_bot_take_lines()) {
        std::istringstream in(text);
        // The stream holds its own copy of the text, so the buffer can go before the lines are
        // read.
        std::free(text);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
    }
    if (char* why = md_bot_failure()) {
        error = why;
        std::free(why);
        return false;
    }
    return true;
}

extern "C" {

/// In a bot worker: plays run `run` of the level file `file` and gives its game line.
EMSCRIPTEN_KEEPALIVE const char* md_bot_game(const char* file, const char* bot, double seed, int runs,
                                             int run) {
    // Static so that the returned pointer outlives the call; the next call overwrites it, so the
    // caller must copy the text first.
    static std::string line;
    BotOptions options;
    options.file = file ? file : "";
    options.bot = bot ? bot : "greedy";
    options.seed = static_cast<unsigned long>(seed);
    options.runs = runs;
    engine::testing::HarnessOptions engineOptions;
    engineOptions.assetsDir = kAssetsDir;
    line = EditorGames::playRun(options, engineOptions, run);
    return line.c_str();
}

} // extern "C"
