/*
 * Runs work in forked copies of this process and brings the results back through pipes.
 * runInChild() makes one copy and collects a single text; runWorkers() keeps a pool, splits each
 * pipe's bytes into lines and hands them to the caller one at a time in the parent. A worker
 * counts as finished only if its end marker arrived and it exited with status 0. Where fork() is
 * missing, the same functions exist but report failure.
 */
#include "Processes.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <thread>
#include <vector>

// The browser's wasm has no processes to fork (its libc only pretends).
#if (defined(__unix__) || defined(__APPLE__)) && !defined(__EMSCRIPTEN__)
#define MERRYDEN_HAVE_FORK 1
#include <poll.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>
#else
#define MERRYDEN_HAVE_FORK 0
#endif

namespace sim {

int availableCores() {
#if defined(__linux__)
    // A process bound to 2 cores of a 16-core machine gets 2 here, where the general count below
    // may give 16.
    cpu_set_t set;
    if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
#endif
    // hardware_concurrency() may return 0 when it does not know, hence at least 1.
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

#if MERRYDEN_HAVE_FORK

namespace {

// The end of a worker's output: a worker that stops without it did not finish its work.
const std::string kDone = "\x04done";

// write() may take only part of the data, so the loop goes on from where it stopped; a signal
// arriving in between is no failure.
bool writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

// Waits for a child and says whether it exited normally with status 0.
bool reap(pid_t pid) {
    int status = 0;
    // Waiting also clears the ended child from the process table, so each child has to be reaped
    // once.
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

bool canFork() {
    return true;
}

bool runInChild(const std::function<std::string()>& work, std::string& answer) {
    int fds[2];
    if (::pipe(fds) != 0) return false;
    std::fflush(nullptr); // a copy must not write this process's buffered output again
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return false;
    }
    if (pid == 0) {
        ::close(fds[0]);
        const std::string text = work();
        const bool ok = writeAll(fds[1], text.data(), text.size());
        // _exit: the copy must not run this process's exit handlers or destructors.
        ::_exit(ok ? 0 : 1);
    }
    ::close(fds[1]);
    // On failure `answer` can hold part of a text, so callers must go by the return value.
    answer.clear();
    char buffer[4096];
    // Reads to the end before waiting for the child: a child with more text than the pipe holds
    // would block in write() while the parent waited for its exit. The end comes only because the
    // parent has closed its own writing end above.
    for (;;) {
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        answer.append(buffer, size_t(n));
    }
    ::close(fds[0]);
    return reap(pid);
}

bool LineWriter::write(const std::string& line) {
    std::string text = line;
    text += '\n';
    return writeAll(fd, text.data(), text.size());
}

bool runWorkers(int workers, const std::function<void(int, LineWriter&)>& work,
                const std::function<bool(int, const std::string&)>& onLine, std::string& error) {
    struct Worker {
        pid_t pid = -1;
        int fd = -1;
        std::string pending; ///< text after the last complete line
        bool done = false;   ///< its end marker arrived
    };
    // A count of zero or less gives an empty pool, and the function returns true without doing
    // anything.
    std::vector<Worker> pool(size_t(workers > 0 ? workers : 0));
    // Text still buffered here would be copied into each worker and written again by its flush.
    std::fflush(nullptr);
    for (int w = 0; w < workers; ++w) {
        int fds[2];
        if (::pipe(fds) != 0) {
            error = "cannot make a pipe for a worker";
            break;
        }
        const pid_t pid = ::fork();
        if (pid < 0) {
            ::close(fds[0]);
            ::close(fds[1]);
            error = "cannot start a worker process";
            break;
        }
        if (pid == 0) {
            ::close(fds[0]);
            // The copy inherited the reading ends of the workers started before it. Left open,
            // they would keep those pipes alive after the parent has gone.
            for (int other = 0; other < w; ++other)
                ::close(pool[size_t(other)].fd);
            LineWriter writer(fds[1]);
            work(w, writer);
            // _exit() does not flush stdio, so whatever the work printed has to go out now.
            std::fflush(nullptr);
            const bool ok = writer.write(kDone);
            ::_exit(ok ? 0 : 1);
        }
        ::close(fds[1]);
        pool[size_t(w)].pid = pid;
        pool[size_t(w)].fd = fds[0];
    }
    // If a worker could not be started, nothing is read and those already running are ended below.
    bool stopped = !error.empty();
    size_t open = 0;
    for (const Worker& worker : pool)
        open += worker.fd >= 0 ? 1 : 0;
    while (open > 0 && !stopped) {
        // Built anew each round because closed pipes drop out; owner[k] gives the worker behind
        // fds[k].
        std::vector<pollfd> fds;
        std::vector<size_t> owner;
        for (size_t w = 0; w < pool.size(); ++w)
            if (pool[w].fd >= 0) {
                fds.push_back({pool[w].fd, POLLIN, 0});
                owner.push_back(w);
            }
        if (::poll(fds.data(), nfds_t(fds.size()), -1) < 0) {
            if (errno == EINTR) continue;
            error = "cannot wait for the workers";
            break;
        }
        for (size_t k = 0; k < fds.size() && !stopped; ++k) {
            // A hang-up sets revents too, so the read below gets what is left and then the end.
            if (fds[k].revents == 0) continue;
            Worker& worker = pool[owner[k]];
            char buffer[65536];
            const ssize_t n = ::read(worker.fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                ::close(worker.fd);
                // Marks the pipe as closed, which keeps it out of the next poll and from being
                // closed again below.
                worker.fd = -1;
                --open;
                continue;
            }
            worker.pending.append(buffer, size_t(n));
            size_t start = 0;
            // From "game 1\nga" the line "game 1" is handed on and "ga" stays in `pending` until
            // the rest arrives.
            for (size_t end; (end = worker.pending.find('\n', start)) != std::string::npos; start = end + 1) {
                const std::string line = worker.pending.substr(start, end - start);
                if (line == kDone) {
                    worker.done = true;
                } else if (!onLine(int(owner[k]), line)) {
                    stopped = true;
                    break;
                }
            }
            worker.pending.erase(0, start);
        }
    }
    bool finished = true;
    for (Worker& worker : pool) {
        if (worker.pid < 0) continue;
        // A worker that has sent its marker is about to exit by itself and needs no signal.
        if (stopped && !worker.done) ::kill(worker.pid, SIGTERM);
        // Closed before the wait, since a worker blocked on a full pipe would otherwise never
        // exit.
        if (worker.fd >= 0) ::close(worker.fd);
        const bool clean = reap(worker.pid);
        // After a stop, ended workers are expected and not counted as failures. If onLine asked
        // for the stop, `error` is empty and the result is true.
        if (!stopped && (!clean || !worker.done)) finished = false;
    }
    if (!finished && error.empty()) error = "a worker process ended before finishing its games";
    return error.empty();
}

#else

bool canFork() {
    return false;
}

bool runInChild(const std::function<std::string()>&, std::string&) {
    return false;
}

bool LineWriter::write(const std::string&) {
    return false;
}

bool runWorkers(int, const std::function<void(int, LineWriter&)>&,
                const std::function<bool(int, const std::string&)>&, std::string& error) {
    error = "this system cannot start worker processes";
    return false;
}

#endif

} // namespace sim
