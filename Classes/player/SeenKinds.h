// The new things (kinds of obstacle, piece and goal) whose card the player has seen, kept across
// restarts in a small property list ("seen.xml") beside the player's save, one key per kind.
// Read afresh on every question, so a new writable folder (another player) is never mixed up.
#pragma once

#include <string>
#include <vector>

class SeenKinds {
  public:
    static constexpr const char* kFileName = "seen.xml";
    /// A larger file is not read (logged), and its cards show again.
    static constexpr long long kMaxFileBytes = 1 << 20;

    /// True once markSeen(key) was saved.
    static bool isSeen(const std::string& key);
    /// Records the key and writes the file at once (atomically). False (logged) when the file
    /// cannot be written; the card then shows again next time, nothing else is lost.
    static bool markSeen(const std::string& key);
    /// Every key recorded. A missing file holds none; a broken one is logged with its path and
    /// the reason, holds none, and is replaced on the next write.
    static std::vector<std::string> all();
    /// Full path of the file in the writable folder.
    static std::string getFilePath();
};
