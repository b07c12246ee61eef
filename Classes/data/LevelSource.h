// The readable level source format (docs/level-format.md) and its translation to and from the
// 100 words of a level file. Used by the level tool and the tests; the game itself only reads
// the compiled files through SysMap.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

/// The 100 words of a level file.
using LevelWords = std::array<int32_t, 100>;

class LevelSource {
  public:
    /// Translates source text into level words. False, with one "line N: ..." message per
    /// problem in `errors`, when the text is not a well-formed level; `words` is then unspecified.
    static bool compile(const std::string& text, LevelWords& words, std::vector<std::string>& errors);

    /// Source text that compile() turns back into exactly these words. Values that the readable
    /// notation cannot express are written as raw words.
    static std::string decompile(const LevelWords& words);

    /// Little-endian bytes of the words (400 bytes).
    static std::vector<uint8_t> toBytes(const LevelWords& words);
    /// The first 100 little-endian words of `bytes`; false when there are fewer than 400 bytes.
    static bool fromBytes(const std::vector<uint8_t>& bytes, LevelWords& words);

    /// "r4c3" for cell 39.
    static std::string cellName(int index);
    /// Short source names of item kinds and powers ("d1", "trap", "countdown5", ...); the
    /// number itself for values without a name.
    static std::string itemName(int item);
    static std::string powerName(int power);
};
