// Runs the built merryden-sim program for tests: its exit status, standard output by line and
// standard error. Shared by the simulator's and the bots' tests.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace simtest {

inline const std::string& simProgram() {
    static const std::string path = std::string(MERRYDEN_BINARY_DIR) + "/tools/merryden-sim";
    return path;
}

struct SimRun {
    int status = -1;
    std::vector<std::string> out;
    std::string err;
};

/// Runs the program with `args`, `script` as standard input ("" = none), files kept in `dir`.
inline SimRun runSim(const std::string& args, const std::filesystem::path& dir,
                     const std::string& script = "") {
    const std::filesystem::path in = dir / "script.txt", out = dir / "out.txt", err = dir / "err.txt";
    std::string input = "/dev/null";
    if (!script.empty()) {
        std::ofstream(in) << script;
        input = in.string();
    }
    const std::string cmd =
        simProgram() + " " + args + " < " + input + " > " + out.string() + " 2> " + err.string();
    SimRun r;
    const int raw = std::system(cmd.c_str());
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream o(out);
    for (std::string line; std::getline(o, line);)
        r.out.push_back(line);
    std::ifstream e(err);
    r.err.assign(std::istreambuf_iterator<char>(e), std::istreambuf_iterator<char>());
    return r;
}

} // namespace simtest
