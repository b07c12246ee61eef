// File access: search paths for the game's read-only files, the writable directory for the
// player's files, whole-file reads, and XML property lists. Writes are atomic (temporary file,
// flush, rename), so a crash never leaves a half-written file.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/Value.h"

namespace engine {

class FileUtils {
  public:
    static FileUtils* getInstance();

    /// Folders searched in order for relative names; each ends with '/'.
    void setSearchPaths(const std::vector<std::string>& paths);
    void addSearchPath(const std::string& path, bool front = false);
    const std::vector<std::string>& getSearchPaths() const { return searchPaths_; }
    /// The full path of an existing file, or "" when no search path has it. Absolute names are
    /// returned as they are when they exist.
    std::string fullPathForFilename(const std::string& name) const;
    bool isFileExist(const std::string& name) const;
    bool isAbsolutePath(const std::string& path) const;

    /// Whole file; false (and an empty buffer) when it cannot be read. No log: callers decide.
    bool getDataFromFile(const std::string& name, std::vector<uint8_t>& out) const;
    std::vector<uint8_t> getDataFromFile(const std::string& name) const;
    /// At most `maxBytes` from the start of the file at `path` (taken as it is, no search paths),
    /// so that a huge file or a device costs no more than what is used. False, with `error`
    /// saying why (a folder, no such file, a read error), when nothing can be read.
    static bool readFileHead(const std::string& path, size_t maxBytes, std::vector<uint8_t>& out,
                             std::string& error);
    std::string getStringFromFile(const std::string& name) const;

    /// The player's folder, ending with '/': --data-dir or $MERRYDEN_DATA_DIR, else
    /// $XDG_DATA_HOME/merryden/, else ~/.local/share/merryden/. Created on first use.
    std::string getWritablePath() const;
    /// Where the player's folder is when neither --data-dir nor setWritablePath names one, read
    /// from the environment as getWritablePath does; ends with '/'. Creates nothing.
    static std::string defaultWritablePath();
    void setWritablePath(const std::string& path);
    /// Makes `path` the player's folder, kept in memory only: nothing under it is read from or
    /// written to disk (no folder, no file, no flush), and it starts empty. For headless runs that
    /// play many throw-away games (the simulator's bots). setWritablePath ends it.
    void setWritablePathInMemory(const std::string& path);
    bool isWritablePathInMemory() const { return inMemory_; }

    /// A property-list dictionary; empty (and a log line with the path and reason) when the file
    /// cannot be read or parsed.
    ValueMap getValueMapFromFile(const std::string& name) const;
    /// Parses property-list text; `ok` tells whether it was a readable dictionary.
    static ValueMap parseValueMap(const std::string& text, bool* ok, std::string* error = nullptr);
    ValueVector getValueVectorFromFile(const std::string& name) const;
    static std::string serializeValueMap(const ValueMap& map);
    /// Atomic. False (and a log line) on failure; the old file is then untouched.
    bool writeValueMapToFile(const ValueMap& map, const std::string& fullPath) const;
    bool writeStringToFile(const std::string& data, const std::string& fullPath) const;
    bool writeDataToFile(const std::vector<uint8_t>& data, const std::string& fullPath) const;

    bool removeFile(const std::string& fullPath) const;
    bool renameFile(const std::string& from, const std::string& to) const;
    bool createDirectory(const std::string& path) const;
    bool isDirectory(const std::string& path) const;
    /// Size in bytes, or -1.
    long long getFileSize(const std::string& fullPath) const;

    /// Called with the path after every successful write, rename or removal, so that a platform
    /// whose files live in memory (the browser) can make them last. Null for none.
    using ChangeListener = std::function<void(const std::string& fullPath)>;
    void setChangeListener(ChangeListener listener) { changeListener_ = std::move(listener); }

  private:
    void changed(const std::string& fullPath) const {
        if (changeListener_) changeListener_(fullPath);
    }
    /// Whether `path` lies in the in-memory player's folder.
    bool inMemory(const std::string& path) const;
    bool writeToMemory(const std::string& fullPath, const uint8_t* data, size_t size) const;
    ChangeListener changeListener_;
    bool inMemory_ = false;
    mutable std::map<std::string, std::vector<uint8_t>> memoryFiles_; // full path -> bytes
    std::vector<std::string> searchPaths_;
    mutable std::string writablePath_;
};

} // namespace engine
