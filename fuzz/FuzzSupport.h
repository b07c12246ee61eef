// Shared by the fuzz targets: a quiet log, a private temporary folder for the files a parser
// must read from disk, and writing an input there.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/Log.h"

namespace fuzz {

/// The log lines of broken inputs are expected by the thousand; they are dropped.
inline void quietLog() {
    engine::setLogSink([](const char*) {});
}

/// A folder of this process's own, ending with '/': in memory (/dev/shm) where there is one, as
/// saves flush every write to disk; else under the system's temporary folder.
inline const std::string& tempDir() {
    static const std::string dir = [] {
        const char* base = std::getenv("TMPDIR");
        std::string root = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : base && *base ? base : "/tmp";
        std::string pattern = root + "/merryden-fuzz-XXXXXX";
        if (!mkdtemp(pattern.data())) std::abort();
        static const std::string made = pattern;
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(made, ec);
        });
        return pattern + "/";
    }();
    return dir;
}

/// Writes the input to `name` in the temporary folder; its full path.
inline std::string writeInput(const std::string& name, const uint8_t* data, size_t size) {
    const std::string path = tempDir() + name;
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));
    return path;
}

} // namespace fuzz
