/*
 * Runs one child program at a time with its standard output on a pipe. start() ends an earlier
 * child, spawns the new one and keeps the pipe's non-blocking read end; readLines() drains it and
 * cuts the bytes into lines; stop() closes it and reaps the child. On platforms without
 * posix_spawn the stubs at the end keep callers compiling.
 */
#include "ChildProcess.h"

#if (defined(__unix__) || defined(__APPLE__)) && !defined(__EMSCRIPTEN__)
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#define MERRYDEN_HAS_SPAWN 1
extern char** environ;
#endif

namespace engine::sdl {

ChildProcess::~ChildProcess() {
    stop();
}

#ifdef MERRYDEN_HAS_SPAWN

bool ChildProcess::start(const std::vector<std::string>& args, std::string& error) {
    stop();
    if (args.empty()) {
        error = "no program";
        return false;
    }
    int fds[2];
    if (::pipe(fds) != 0) {
        error = std::strerror(errno);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    // Its log lines would only repeat the game's: standard error goes nowhere.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // The child needs neither original end once its standard output is the duplicate. The parent
    // closes its write end after the spawn as well: while any copy is open, read() cannot report
    // the end of the output.
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    // The result is the error number itself, not errno. argv[0] is used as a path, with no search
    // through PATH.
    const int rc = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (rc != 0) {
        ::close(fds[0]);
        error = std::strerror(rc);
        return false;
    }
    ::fcntl(fds[0], F_SETFL, ::fcntl(fds[0], F_GETFL) | O_NONBLOCK);
    ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    pid_ = pid;
    fd_ = fds[0];
    finished_ = false;
    partial_.clear();
    return true;
}

void ChildProcess::readLines(std::vector<std::string>& lines) {
    if (fd_ < 0) return;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd_, buf, sizeof buf);
        if (n > 0) {
            partial_.append(buf, static_cast<size_t>(n));
            continue;
        }
        if (n == 0) finished_ = true;
        break; // 0: the end; -1: nothing more for now (EAGAIN) or an error
    }
    // Only text up to a newline is handed out; the rest waits for the next call. "ab\ncd" gives
    // "ab" and keeps "cd", which a later "e\n" completes to "cde".
    size_t start = 0;
    for (size_t nl; (nl = partial_.find('\n', start)) != std::string::npos; start = nl + 1)
        lines.push_back(partial_.substr(start, nl - start));
    partial_.erase(0, start);
}

// Both handles go back to -1, so a second call, or the destructor after it, does nothing.
void ChildProcess::stop() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    pid_ = -1;
}

#else

bool ChildProcess::start(const std::vector<std::string>&, std::string& error) {
    error = "programs cannot be started here";
    return false;
}
void ChildProcess::readLines(std::vector<std::string>&) {}
void ChildProcess::stop() {}

#endif

} // namespace engine::sdl
