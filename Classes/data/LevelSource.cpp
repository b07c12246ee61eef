// Level source text <-> level words. The text has header lines (goal, limit, colours, stars,
// powers, portal) and 9 x 9 layers (cells, pieces, powers, shells, blocks, covers); a raw
// "header" line and a raw "words" layer carry values the readable notation cannot express, so
// every level file can be turned into source and back without change.
#include "data/LevelSource.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <iterator>
#include <sstream>

#include "board/GameStatus.h"
#include "data/SysMapGrid.h"

namespace {

constexpr int kCells = 81;
// Word 0 is the goal type, 1 to 3 its values, 4 and 5 the limit, 7 to 12 the colours, 13 to 15 the
// stars and 16 to 18 the powers. Cell i follows at word 19 + i, so the last cell is word 99.
constexpr int kHeaderWords = 19;

struct NamedValue {
    const char* name;
    int value;
};

// Item kinds in goal lines and their piece-layer tokens.
constexpr NamedValue kItemNames[] = {{"d1", 7}, {"d2", 8}, {"trap", 9}, {"walker", 10}};

// Powers by name (header lines) and by their one- or two-character board token.
struct PowerName {
    const char* name;
    const char* token;
    int value;
};
// Values without a row here, such as 13 and 14, are written as plain numbers, and parsePower()
// reads those back.
constexpr PowerName kPowerNames[] = {
    {"none", ".", 0},           {"row", "-", 1},         {"column", "|", 2},       {"bigrange", "B", 3},
    {"range", "b", 4},          {"colourbomb", "*", 5},  {"cross", "+", 6},        {"moves5", "m5", 7},
    {"moves10", "m10", 8},      {"countdown5", "c5", 9}, {"countdown9", "c9", 10}, {"randompower", "?", 11},
    {"colourchanger", "~", 12}, {"totrap", "T", 15},
};

// Road directions as numeric keypad digits would point, plus arrows for the four edges.
struct DirName {
    char token;
    int dir;
};
// Clockwise from the upper left: 1 is up-left, 2 up, 4 right, 6 down, 8 left. Each direction has a
// single token, so the digit 8 is not accepted for up.
constexpr DirName kDirNames[] = {{'7', 1}, {'^', 2}, {'9', 3}, {'>', 4},
                                 {'3', 5}, {'v', 6}, {'1', 7}, {'<', 8}};

std::vector<std::string> splitWords(const std::string& s) {
    std::vector<std::string> out;
    std::istringstream in(s);
    std::string w;
    // Splits on any run of blanks, so columns may be padded to line up.
    while (in >> w)
        out.push_back(w);
    return out;
}

bool parseInt(const std::string& s, long long& out) {
    if (s.empty()) return false;
    size_t i = (s[0] == '-' || s[0] == '+') ? 1 : 0;
    // A sign with no digit after it is not a number.
    if (i == s.size()) return false;
    long long v = 0;
    for (; i < s.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
        v = v * 10 + (s[i] - '0');
        // Checked after every digit, so v cannot overflow however long the text is. The bound is
        // on the magnitude and is wider than int; callers narrow it further.
        if (v > 0xFFFFFFFFLL) return false;
    }
    out = s[0] == '-' ? -v : v;
    return true;
}

// Leaves out alone on failure, so callers that go on after an error set it beforehand. The upper
// bound passed in must fit an int for the cast to keep the value.
bool parseIntRange(const std::string& s, long long lo, long long hi, int& out) {
    long long v;
    if (!parseInt(s, v) || v < lo || v > hi) return false;
    out = static_cast<int>(v);
    return true;
}

// A cell reference: "r4c3" or a plain index 0-80.
bool parseCell(const std::string& s, int& index) {
    int r, c;
    char tail;
    // The extra %c catches trailing text: "r4c3" converts two fields and is taken, "r4c3x"
    // converts three and falls through to the plain number test, which rejects it. Rows and
    // columns count from 0, so r4c3 is 4 * 9 + 3 = 39.
    if (std::sscanf(s.c_str(), "r%dc%d%c", &r, &c, &tail) == 2)
        return r >= 0 && r < 9 && c >= 0 && c < 9 && (index = r * 9 + c, true);
    return parseIntRange(s, 0, 80, index);
}

bool parseItem(const std::string& s, int& item) {
    for (const NamedValue& n : kItemNames)
        if (s == n.name) return (item = n.value, true);
    return parseIntRange(s, 0, 15, item);
}

bool parsePower(const std::string& s, int& power) {
    for (const PowerName& p : kPowerNames)
        if (s == p.name) return (power = p.value, true);
    return parseIntRange(s, 0, 31, power);
}

// Tries the short board tokens first, then the long names and numbers, so "m5", "moves5" and "7"
// all mean the same power in a powers layer.
bool parsePowerToken(const std::string& s, int& power) {
    for (const PowerName& p : kPowerNames)
        if (s == p.token) return (power = p.value, true);
    return parsePower(s, power);
}

std::string powerToken(int power) {
    for (const PowerName& p : kPowerNames)
        if (p.value == power) return p.token;
    return std::to_string(power);
}

// "ITEM:COUNT" as item * 10000 + count.
bool parseTarget(const std::string& s, int32_t& word) {
    size_t colon = s.find(':');
    int item = 0, count = 0;
    // The missing colon is tested first because the substr calls depend on its position. Counts
    // stop at 9999 so that they cannot run into the item part: "d1:4" becomes 7 * 10000 + 4 =
    // 70004.
    if (colon == std::string::npos || !parseItem(s.substr(0, colon), item) ||
        !parseIntRange(s.substr(colon + 1), 0, 9999, count))
        return false;
    word = item * 10000 + count;
    return true;
}

// Cell token: kind [flags]; kinds . o V X R<dir> E<dir>; flags f (fill entry), x (drop-out exit).
bool parseCellToken(const std::string& t, SysMapGrid& g) {
    // Starts from the fields of a zero word, so whatever the token does not mention stays at its
    // zero value. The link is the exception: on an existing cell, 0 would mean a portal to cell 0.
    g.decode(0);
    g.linkValue = SysMapGrid::kNoLink;
    size_t i = 0;
    // An empty token comes from a row that was missing or had the wrong length; it ends in the
    // default case and is refused.
    char k = t.empty() ? '\0' : t[0];
    if (k == '.') {
        // Puts the link back to 0, so that a hole carries no leftover link into its word;
        // describeCell() accepts a hole only when it encodes to 0.
        g.linkValue = 0;
        return t.size() == 1;
    }
    // Set before the kind is known, so a cell with a bad token still has its other layers checked
    // instead of being reported as a hole as well.
    g.isExist = true;
    ++i;
    switch (k) {
    case 'o':
        g.gridType = SysMapGrid::kGridNormal;
        break;
    case 'V':
        g.gridType = SysMapGrid::kGridVolcano;
        break;
    case 'X':
        g.gridType = SysMapGrid::kGridRoadExit;
        break;
    case 'R':
    case 'E': {
        g.gridType = k == 'R' ? SysMapGrid::kGridRoad : SysMapGrid::kGridRoadEntry;
        // A road or road entry must name its direction right after the letter: "R>f" is a road to
        // the right that is also a fill entry.
        if (i >= t.size()) return false;
        bool found = false;
        for (const DirName& d : kDirNames)
            if (d.token == t[i]) found = true, g.linkValue = d.dir;
        if (!found) return false;
        ++i;
        break;
    }
    default:
        return false;
    }
    // Flags may come in either order but only once each; a repeated one falls to the last branch
    // and fails.
    for (; i < t.size(); ++i) {
        if (t[i] == 'f' && !g.fillEntry)
            g.fillEntry = true;
        else if (t[i] == 'x' && !g.itemExit)
            g.itemExit = true;
        else
            return false;
    }
    return true;
}

// Piece token: . random, 1-6 colour slot, d1 d2 trap(t) walker(w), - empty; then L (locked), S (own shell).
bool parsePieceToken(const std::string& t, SysMapGrid& g) {
    size_t i;
    // The two-character names are matched by prefix so that flags can follow: "d1LS" is item 7,
    // locked, with its own shell. After this block i points at the first flag.
    if (t.rfind("d1", 0) == 0 || t.rfind("d2", 0) == 0) {
        g.itemId = t[1] == '1' ? 7 : 8;
        i = 2;
    } else if (!t.empty()) {
        char c = t[0];
        if (c == '.')
            g.itemId = SysMapGrid::kItemRandom;
        else if (c >= '1' && c <= '6')
            g.itemId = c - '0';
        else if (c == 't')
            g.itemId = 9;
        else if (c == 'w')
            g.itemId = 10;
        else if (c == '-')
            g.itemId = SysMapGrid::kItemEmpty;
        else
            return false;
        i = 1;
    } else {
        return false;
    }
    for (; i < t.size(); ++i) {
        if (t[i] == 'L' && !g.itemBlock)
            g.itemBlock = true;
        else if (t[i] == 'S' && !g.itemShell)
            g.itemShell = true;
        else
            return false;
    }
    return true;
}

bool parseCountToken(const std::string& t, int maxValue, int& out) {
    // A dot and "0" mean the same here, so sparse layers stay easy to read.
    if (t == ".") return (out = 0, true);
    return parseIntRange(t, 0, maxValue, out);
}

bool parseCoverToken(const std::string& t, SysMapGrid& g) {
    if (t == ".") return true;
    for (char c : t) {
        // Maps each letter to its field, so that one test refuses both unknown letters and
        // repeats. A dot is valid only as the whole token. An empty token passes, but the row that
        // left it empty has already been reported.
        bool* flag = c == 'w' ? &g.cobweb : c == 's' ? &g.spider : c == 'p' ? &g.pitch : nullptr;
        if (!flag || *flag) return false;
        *flag = true;
    }
    return true;
}

bool parseHexWord(const std::string& s, uint32_t& w) {
    // Requires the 0x prefix and one to eight digits; the length limit is what keeps v within 32
    // bits.
    if (s.size() < 3 || s[0] != '0' || (s[1] != 'x' && s[1] != 'X') || s.size() > 10) return false;
    uint32_t v = 0;
    for (size_t i = 2; i < s.size(); ++i) {
        int d = std::isdigit(static_cast<unsigned char>(s[i])) ? s[i] - '0'
                : (s[i] >= 'a' && s[i] <= 'f')                 ? s[i] - 'a' + 10
                : (s[i] >= 'A' && s[i] <= 'F')                 ? s[i] - 'A' + 10
                                                               : -1;
        if (d < 0) return false;
        v = v * 16 + static_cast<uint32_t>(d);
    }
    w = v;
    return true;
}

// The position is the layer number used throughout compile(), where 0 to 5 appear as literals and
// 6 is kWordsLayer. Reordering the names means changing those indexes too.
const char* const kLayerNames[] = {"cells", "pieces", "powers", "shells", "blocks", "covers", "words"};

} // namespace

// Inverse of parseCell(), with row and column counted from 0: 39 gives "r4c3".
std::string LevelSource::cellName(int index) {
    std::string name(1, 'r');
    name.append(std::to_string(index / 9)).append(1, 'c').append(std::to_string(index % 9));
    return name;
}

std::string LevelSource::itemName(int item) {
    for (const NamedValue& n : kItemNames)
        if (n.value == item) return n.name;
    return std::to_string(item);
}

std::string LevelSource::powerName(int power) {
    for (const PowerName& p : kPowerNames)
        if (p.value == power) return p.name;
    return std::to_string(power);
}

std::vector<uint8_t> LevelSource::toBytes(const LevelWords& words) {
    std::vector<uint8_t> out;
    out.reserve(words.size() * 4);
    for (int32_t w : words) {
        auto u = static_cast<uint32_t>(w);
        // Lowest byte first on every machine: 0x01020304 is stored as 04 03 02 01.
        for (int b = 0; b < 4; ++b)
            out.push_back(static_cast<uint8_t>(u >> (8 * b)));
    }
    return out;
}

bool LevelSource::fromBytes(const std::vector<uint8_t>& bytes, LevelWords& words) {
    // Refuses input that is too short before touching words. Bytes beyond the needed length are
    // ignored.
    if (bytes.size() < words.size() * 4) return false;
    for (size_t i = 0; i < words.size(); ++i) {
        const uint8_t* b = &bytes[i * 4];
        // Each byte is widened to 32 unsigned bits before the shift; otherwise a high top byte
        // would be shifted into the sign bit of an int.
        uint32_t u = static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
                     (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
        words[i] = static_cast<int32_t>(u);
    }
    return true;
}

// Works in stages: the text is split into numbered lines, header lines are written straight into
// words while layer rows are only collected, and the cells are decoded once everything has been
// read. That lets lines and layers come in any order. Errors are gathered rather than stopping at
// the first, so words may be partly filled when the result is false and should be used only when
// it is true.
bool LevelSource::compile(const std::string& text, LevelWords& words, std::vector<std::string>& errors) {
    words.fill(0);
    errors.clear();
    struct Line {
        int number;
        std::vector<std::string> tokens;
    };
    std::vector<Line> lines;
    {
        std::istringstream in(text);
        std::string raw;
        int number = 0;
        while (std::getline(in, raw)) {
            // Counted before blank and comment lines are dropped, so that messages give the line
            // seen in an editor.
            ++number;
            size_t hash = raw.find('#');
            if (hash != std::string::npos) raw.erase(hash);
            std::vector<std::string> tokens = splitWords(raw);
            // Lines with nothing left are dropped here, which allows blank and comment lines even
            // between the rows of a layer.
            if (!tokens.empty()) lines.push_back({number, std::move(tokens)});
        }
    }
    auto fail = [&](int line, const std::string& what) {
        errors.push_back("line " + std::to_string(line) + ": " + what);
    };

    bool haveGoal = false, haveLimit = false, haveColours = false, haveStars = false, haveHeader = false;
    bool haveLayer[7] = {};
    // Held back until the grid is decoded, because the checks need the kind of the source cell and
    // the cells layer may come later. The line number is kept for the messages.
    std::vector<std::pair<int, std::pair<int, int>>> portals; // line, (from, to)
    // A cell stays an empty string when its row never came or had the wrong length.
    std::string layerToken[7][kCells];

    for (size_t li = 0; li < lines.size(); ++li) {
        const Line& line = lines[li];
        const std::string& key = line.tokens[0];
        const std::vector<std::string>& t = line.tokens;
        if (!key.empty() && key.back() == ':') {
            std::string name = key.substr(0, key.size() - 1);
            int layer = -1;
            for (int i = 0; i < 7; ++i)
                if (name == kLayerNames[i]) layer = i;
            if (layer < 0 || t.size() != 1) {
                fail(line.number, "unknown layer \"" + key + "\"");
                continue;
            }
            // Reading goes on after a repeat, so that the rows are consumed and not mistaken for
            // header lines.
            if (haveLayer[layer]) fail(line.number, "layer " + name + " given twice");
            haveLayer[layer] = true;
            for (int row = 0; row < 9; ++row) {
                if (li + 1 >= lines.size()) {
                    fail(line.number, "layer " + name + " needs 9 rows, found " + std::to_string(row));
                    break;
                }
                // Moves the outer loop's index, so the next nine lines belong to the layer
                // whatever they contain. A layer that is one row short therefore takes the
                // following line as a row, and the error usually names that line's cell count.
                const Line& rowLine = lines[++li];
                if (rowLine.tokens.size() != 9) {
                    fail(rowLine.number, "a row of layer " + name + " needs 9 cells, found " +
                                             std::to_string(rowLine.tokens.size()));
                    continue;
                }
                for (int col = 0; col < 9; ++col)
                    layerToken[layer][row * 9 + col] = rowLine.tokens[static_cast<size_t>(col)];
            }
            continue;
        }
        // The bounds include the key itself: need(3, 3) means two values, which is why the message
        // subtracts one.
        auto need = [&](size_t lo, size_t hi) {
            if (t.size() < lo || t.size() > hi) {
                fail(line.number, "\"" + key + "\" takes " + std::to_string(lo - 1) +
                                      (hi > lo ? " to " + std::to_string(hi - 1) : "") + " values");
                return false;
            }
            return true;
        };
        if (key == "goal") {
            if (haveGoal) fail(line.number, "goal given twice");
            haveGoal = true;
            if (!need(2, 6)) continue;
            const std::string& kind = t[1];
            // The count is tested as part of the condition. When it is wrong, need() has reported
            // it and the remaining branches are skipped by their names.
            if (kind == "score" && need(3, 3)) {
                int v = 0;
                if (!parseIntRange(t[2], 1, 0x7FFFFFFF, v)) fail(line.number, "bad score \"" + t[2] + "\"");
                words[0] = 1;
                words[1] = v;
            } else if (kind == "shells" && need(2, 2)) {
                // The other goal words stay 0, as a shell goal has no count in the file.
                words[0] = 2;
            } else if (kind == "collect" && need(3, 5)) {
                words[0] = 3;
                // Targets fill words 1 to 3 from the left: "collect 1:18 2:18" stores 10018 and
                // 20018.
                for (size_t i = 2; i < t.size(); ++i)
                    if (!parseTarget(t[i], words[i - 1]))
                        fail(line.number, "bad target \"" + t[i] + "\" (ITEM:COUNT)");
            } else if (kind == "dropout" && need(5, 6)) {
                // goal dropout ITEM:COUNT [ITEM:COUNT] release N
                words[0] = 4;
                // The release part is found from the end, since one or two targets may precede it.
                // "goal dropout d1:4 release 5" stores 4, 5, 70004, 0: unlike a collect goal, word
                // 1 is the release number and the targets start at word 2.
                size_t n = t.size();
                int interval;
                if (t[n - 2] != "release" || !parseIntRange(t[n - 1], 0, 0x7FFFFFFF, interval)) {
                    fail(line.number, "goal dropout ends with \"release N\"");
                    continue;
                }
                words[1] = interval;
                for (size_t i = 2; i < n - 2; ++i)
                    if (!parseTarget(t[i], words[i]))
                        fail(line.number, "bad target \"" + t[i] + "\" (ITEM:COUNT)");
            } else if (kind == "walkers" && need(3, 3)) {
                int v = 0;
                if (!parseIntRange(t[2], 0, 0x7FFFFFFF, v))
                    fail(line.number, "bad walker count \"" + t[2] + "\"");
                words[0] = 5;
                words[1] = v;
            } else if (kind != "score" && kind != "shells" && kind != "collect" && kind != "dropout" &&
                       kind != "walkers") {
                // The condition names all five goals again so that a known goal with the wrong
                // number of values is not called unknown too.
                fail(line.number, "unknown goal \"" + kind + "\"");
            }
        } else if (key == "limit") {
            if (haveLimit) fail(line.number, "limit given twice");
            haveLimit = true;
            if (!need(3, 3)) continue;
            int v = 0;
            if (t[1] != "moves" && t[1] != "seconds")
                fail(line.number, "limit is \"moves N\" or \"seconds N\"");
            if (!parseIntRange(t[2], 0, 0x7FFFFFFF, v)) fail(line.number, "bad limit \"" + t[2] + "\"");
            words[4] = t[1] == "seconds" ? 2 : 1;
            words[5] = v;
        } else if (key == "colours" || key == "colors") {
            haveColours = true;
            if (!need(7, 7)) continue;
            for (int i = 0; i < 6; ++i) {
                int v = 0;
                if (!parseIntRange(t[static_cast<size_t>(i) + 1], 0, 0x7FFFFFFF, v))
                    fail(line.number, "bad colour weight \"" + t[static_cast<size_t>(i) + 1] + "\"");
                // Six weights go to words 7 to 12, in the order of the colour slots.
                words[static_cast<size_t>(7 + i)] = v;
            }
        } else if (key == "stars") {
            haveStars = true;
            if (!need(4, 4)) continue;
            for (int i = 0; i < 3; ++i) {
                int v = 0;
                if (!parseIntRange(t[static_cast<size_t>(i) + 1], 0, 0x7FFFFFFF, v))
                    fail(line.number, "bad star score \"" + t[static_cast<size_t>(i) + 1] + "\"");
                words[static_cast<size_t>(13 + i)] = v;
            }
        } else if (key == "powers") {
            if (!need(2, 4)) continue;
            for (size_t i = 1; i < t.size(); ++i) {
                size_t colon = t[i].find(':');
                int power = 0, weight = 0;
                if (colon == std::string::npos || !parsePower(t[i].substr(0, colon), power) ||
                    !parseIntRange(t[i].substr(colon + 1), 0, 999, weight)) {
                    fail(line.number, "bad random power \"" + t[i] + "\" (POWER:THOUSANDTHS)");
                    continue;
                }
                // The first power is at i = 1 and lands in word 16. "row:250" becomes 1 * 1000 +
                // 250 = 1250, and the limit of 999 keeps the weight out of the power's digits.
                words[15 + i] = power * 1000 + weight;
            }
        } else if (key == "portal") {
            if (!need(3, 3)) continue;
            int from = 0, to = 0;
            if (!parseCell(t[1], from) || !parseCell(t[2], to)) {
                fail(line.number, "portal takes two cells (r4c3 or 0-80)");
                continue;
            }
            portals.push_back({line.number, {from, to}});
        } else if (key == "header") {
            // Raw header words 0-18, for values the lines above cannot say.
            haveHeader = true;
            if (!need(20, 20)) continue;
            for (size_t i = 0; i < 19; ++i) {
                long long v;
                // parseInt() lets through magnitudes up to 32 unsigned bits, so 4294967295 has to
                // be stopped here. Negative words are allowed, unlike on the readable lines.
                if (!parseInt(t[i + 1], v) || v < INT32_MIN || v > INT32_MAX)
                    fail(line.number, "bad header word \"" + t[i + 1] + "\"");
                else
                    words[i] = static_cast<int32_t>(v);
            }
        } else if (key == "difficulty") {
            // Descriptive: the level's place on the difficulty curve (docs/levels.md).
            static const char* const kDifficulties[] = {"tutorial", "easy",  "medium",
                                                        "hard",     "pinch", "breather"};
            if (t.size() != 2 || std::find(std::begin(kDifficulties), std::end(kDifficulties), t[1]) ==
                                     std::end(kDifficulties))
                fail(line.number, "difficulty is one of tutorial, easy, medium, hard, pinch, breather");
        } else if (key == "title" || key == "level") {
            // Descriptive only.
        } else {
            fail(line.number, "unknown line \"" + key + "\"");
        }
    }

    // Checked after all lines are read, so the conflict is found whichever of them comes first.
    if (haveHeader && (haveGoal || haveLimit || haveColours || haveStars))
        errors.push_back("a raw header replaces goal, limit, colours and stars: give one or the other");
    // Only these four lines are required; powers and portals may be left out.
    if (!haveHeader) {
        if (!haveGoal) errors.push_back("missing \"goal\" line");
        if (!haveLimit) errors.push_back("missing \"limit\" line");
        if (!haveColours) errors.push_back("missing \"colours\" line");
        if (!haveStars) errors.push_back("missing \"stars\" line");
    }

    // Must match the position of "words" in kLayerNames.
    const int kWordsLayer = 6;
    // Raw cell words are stored bit for bit, without passing through SysMapGrid, so values that
    // have no token survive. They describe the whole board, hence no other layer or portal line
    // may stand beside them.
    if (haveLayer[kWordsLayer]) {
        for (int i = 0; i < kWordsLayer; ++i)
            if (haveLayer[i])
                errors.push_back(std::string("the words layer replaces every other layer; remove ") +
                                 kLayerNames[i]);
        if (!portals.empty()) errors.push_back("the words layer holds the portals; remove the portal lines");
        for (int i = 0; i < kCells; ++i) {
            uint32_t w;
            if (!parseHexWord(layerToken[kWordsLayer][i], w))
                errors.push_back("words: " + cellName(i) + " is not a hex word \"" +
                                 layerToken[kWordsLayer][i] + "\"");
            else
                words[static_cast<size_t>(kHeaderWords + i)] = static_cast<int32_t>(w);
        }
        return errors.empty();
    }
    // The one layer that has no default; without it there is no telling which cells exist.
    if (!haveLayer[0]) {
        errors.push_back("missing \"cells:\" layer");
        return false;
    }

    SysMapGrid grid[kCells];
    for (int i = 0; i < kCells; ++i) {
        SysMapGrid& g = grid[i];
        const std::string where = std::string(" at ").append(cellName(i));
        if (!parseCellToken(layerToken[0][i], g))
            errors.push_back("cells: bad token \"" + layerToken[0][i] + "\"" + where);
        if (!g.isExist) {
            // A hole takes only the marks for nothing. Anything else was probably meant for a
            // neighbouring cell, so it is reported rather than dropped.
            for (int layer = 1; layer < 6; ++layer) {
                const std::string& tok = layerToken[layer][i];
                if (haveLayer[layer] && tok != "." && tok != "0" && tok != "-")
                    errors.push_back(std::string(kLayerNames[layer]) + ": \"" + tok + "\"" + where +
                                     ", which is a hole");
            }
            continue;
        }
        // Shells, blocks and covers are read before the piece because the default piece below
        // depends on blockCnt and pitch. A layer that is not given leaves its field at the zero
        // that parseCellToken() started from.
        if (haveLayer[3] && !parseCountToken(layerToken[3][i], 3, g.shellCnt))
            errors.push_back("shells: bad token \"" + layerToken[3][i] + "\"" + where + " (0-3)");
        if (haveLayer[4] && !parseCountToken(layerToken[4][i], 7, g.blockCnt))
            errors.push_back("blocks: bad token \"" + layerToken[4][i] + "\"" + where + " (0-7)");
        if (haveLayer[5] && !parseCoverToken(layerToken[5][i], g))
            errors.push_back("covers: bad token \"" + layerToken[5][i] + "\"" + where + " (w s p)");
        if (haveLayer[1]) {
            if (!parsePieceToken(layerToken[1][i], g))
                errors.push_back("pieces: bad token \"" + layerToken[1][i] + "\"" + where);
        } else {
            // Without a pieces layer, cells that hold no piece at the start are left empty.
            bool holdsNothing = g.gridType == SysMapGrid::kGridVolcano || g.pitch || g.blockCnt > 0 ||
                                g.gridType == SysMapGrid::kGridRoadEntry ||
                                g.gridType == SysMapGrid::kGridRoadExit;
            g.itemId = holdsNothing ? SysMapGrid::kItemEmpty : SysMapGrid::kItemRandom;
        }
        if (haveLayer[2] && !parsePowerToken(layerToken[2][i], g.itemBuff))
            errors.push_back("powers: bad token \"" + layerToken[2][i] + "\"" + where);
    }
    for (const auto& [number, link] : portals) {
        // Each existing cell left the loop above with a link only if it is a road, so on other
        // cells a link already set means an earlier portal line. Roads are refused first, as a
        // portal would overwrite their direction. The target is not examined here.
        SysMapGrid& g = grid[link.first];
        if (!g.isExist)
            fail(number, "portal from " + cellName(link.first) + ", which is a hole");
        else if (g.gridType != SysMapGrid::kGridNormal && g.gridType != SysMapGrid::kGridVolcano)
            fail(number, "portal from " + cellName(link.first) + ", a road cell: its link is the road");
        else if (g.linkValue != SysMapGrid::kNoLink)
            fail(number, "second portal from " + cellName(link.first));
        else
            g.linkValue = link.second;
    }
    for (int i = 0; i < kCells; ++i)
        words[static_cast<size_t>(kHeaderWords + i)] = static_cast<int32_t>(grid[i].encode());
    return errors.empty();
}

namespace {

// The readable tokens of one cell, or false when a value has no notation.
struct CellText {
    std::string cell, piece, power, shells, blocks, covers;
};

bool describeCell(uint32_t word, CellText& out, int& portalTarget) {
    SysMapGrid g;
    g.decode(word);
    portalTarget = -1;
    if (!g.isExist) {
        // A hole with leftover bits cannot be written as a dot without losing them.
        if (g.encode() != 0) return false;
        out = {".", ".", ".", ".", ".", "."};
        return true;
    }
    std::string kind;
    switch (g.gridType) {
    case SysMapGrid::kGridNormal:
        kind = "o";
        break;
    case SysMapGrid::kGridVolcano:
        kind = "V";
        break;
    case SysMapGrid::kGridRoadExit:
        kind = "X";
        // The X token has no place for a link, and compiling it always gives kNoLink.
        if (g.linkValue != SysMapGrid::kNoLink) return false;
        break;
    case SysMapGrid::kGridRoad:
    case SysMapGrid::kGridRoadEntry: {
        kind = g.gridType == SysMapGrid::kGridRoad ? "R" : "E";
        bool found = false;
        for (const DirName& d : kDirNames)
            if (d.dir == g.linkValue) kind += d.token, found = true;
        // A road whose direction is not one of the eight in the table cannot be written as a
        // token.
        if (!found) return false;
        break;
    }
    default:
        return false;
    }
    if ((g.gridType == SysMapGrid::kGridNormal || g.gridType == SysMapGrid::kGridVolcano) &&
        g.linkValue != SysMapGrid::kNoLink) {
        // Board cells end at 80, and a portal line can name nothing beyond. A target of 0 is
        // valid, since kNoLink marks the absence of a portal.
        if (g.linkValue > 80) return false;
        portalTarget = g.linkValue;
    }
    if (g.fillEntry) kind += 'f';
    if (g.itemExit) kind += 'x';
    out.cell = kind;

    std::string piece;
    if (g.itemId == SysMapGrid::kItemRandom)
        piece = ".";
    else if (g.itemId >= 1 && g.itemId <= 6)
        piece = std::to_string(g.itemId);
    else if (g.itemId == 7 || g.itemId == 8)
        piece = g.itemId == 7 ? "d1" : "d2";
    else if (g.itemId == 9)
        piece = "t";
    else if (g.itemId == 10)
        piece = "w";
    else if (g.itemId == SysMapGrid::kItemEmpty)
        piece = "-";
    else
        return false;
    if (g.itemBlock) piece += 'L';
    if (g.itemShell) piece += 'S';
    out.piece = piece;
    // Cannot fail: a power without a token is written as its number.
    out.power = powerToken(g.itemBuff);
    out.shells = g.shellCnt ? std::to_string(g.shellCnt) : ".";
    out.blocks = g.blockCnt ? std::to_string(g.blockCnt) : ".";
    std::string covers;
    if (g.cobweb) covers += 'w';
    if (g.spider) covers += 's';
    if (g.pitch) covers += 'p';
    out.covers = covers.empty() ? "." : covers;
    return true;
}

// Splits the word again: 70004 gives "d1:4". An unused slot gives "0:0", which parseTarget() reads
// back as 0.
std::string targetText(int32_t v) {
    return LevelSource::itemName(v / 10000) + ":" + std::to_string(v % 10000);
}

bool targetReadable(int32_t v) {
    // Negative words would split into negative parts, and parseItem() takes no item above 15.
    return v >= 0 && v / 10000 <= 15;
}

} // namespace

// The header and the board are judged separately, so a file may combine a readable header with raw
// cell words or the reverse. In both cases the raw form is used as soon as one value does not fit
// the notation, so that compiling the text gives the same words back.
std::string LevelSource::decompile(const LevelWords& w) {
    std::ostringstream out;
    // Header: readable lines when the words fit them, else one raw line.
    bool readable = w[6] == 0;
    std::string goal;
    // Each case checks that the words its goal line does not mention are 0; a score goal with
    // something in word 2 would lose it and so goes to the raw header. The goal text is built in
    // any case and dropped if the header turns out unreadable.
    switch (w[0]) {
    case MapTargetScore:
        readable = readable && w[1] >= 1 && w[2] == 0 && w[3] == 0;
        goal = "score ";
        goal += std::to_string(w[1]);
        break;
    case MapTargetShell:
        readable = readable && w[1] == 0 && w[2] == 0 && w[3] == 0;
        goal = "shells";
        break;
    case MapTargetClear: {
        readable = readable && targetReadable(w[1]) && targetReadable(w[2]) && targetReadable(w[3]);
        // Writes up to the last used slot, so gaps keep their place: 10018, 0, 20018 becomes "1:18
        // 0:0 2:18". At least one target is written because the collect line requires it.
        int last = w[3] ? 3 : w[2] ? 2 : 1;
        goal = "collect";
        for (int i = 1; i <= last; ++i)
            goal.append(" ").append(targetText(w[static_cast<size_t>(i)]));
        break;
    }
    case MapTargetDropOut: {
        readable = readable && w[1] >= 0 && targetReadable(w[2]) && targetReadable(w[3]);
        goal = "dropout ";
        goal += targetText(w[2]);
        if (w[3]) goal.append(" ").append(targetText(w[3]));
        goal.append(" release ").append(std::to_string(w[1]));
        break;
    }
    case MapTargetWalker:
        readable = readable && w[1] >= 0 && w[2] == 0 && w[3] == 0;
        goal = "walkers ";
        goal += std::to_string(w[1]);
        break;
    default:
        readable = false;
    }
    readable = readable && (w[4] == 1 || w[4] == 2) && w[5] >= 0;
    // Colours and stars, words 7 to 15, have to be non-negative because their lines accept nothing
    // below 0.
    for (int i = 7; i < 16; ++i)
        readable = readable && w[static_cast<size_t>(i)] >= 0;
    int lastPower = 0;
    for (int i = 0; i < 3; ++i) {
        int32_t v = w[static_cast<size_t>(16 + i)];
        readable = readable && v >= 0 && v / 1000 <= 31;
        // Remembers the last used slot so that an empty one before it is still written: 0 and 1250
        // give "powers none:0 row:250", which keeps the second power in word 17.
        if (v != 0) lastPower = i + 1;
    }
    if (readable) {
        out << "goal " << goal << "\n";
        out << "limit " << (w[4] == 2 ? "seconds " : "moves ") << w[5] << "\n";
        out << "colours";
        for (int i = 7; i < 13; ++i)
            out << " " << w[static_cast<size_t>(i)];
        out << "\nstars " << w[13] << " " << w[14] << " " << w[15] << "\n";
        if (lastPower > 0) {
            out << "powers";
            for (int i = 0; i < lastPower; ++i) {
                int32_t v = w[static_cast<size_t>(16 + i)];
                out << " " << powerName(v / 1000) << ":" << v % 1000;
            }
            out << "\n";
        }
    } else {
        // Holds all 19 words, powers included, so no separate powers line is written in this case.
        out << "header";
        for (int i = 0; i < kHeaderWords; ++i)
            out << " " << w[static_cast<size_t>(i)];
        out << "\n";
    }

    CellText cells[kCells];
    int portal[kCells];
    bool allReadable = true;
    for (int i = 0; i < kCells; ++i)
        allReadable = describeCell(static_cast<uint32_t>(w[static_cast<size_t>(kHeaderWords + i)]), cells[i],
                                   portal[i]) &&
                      allReadable;
    // One cell without a notation sends the whole board to the words layer, since compile() does
    // not accept a mix.
    if (!allReadable) {
        out << "\nwords:\n";
        for (int r = 0; r < 9; ++r) {
            for (int c = 0; c < 9; ++c) {
                char buf[16];
                // Always ten characters, the longest form parseHexWord() takes, and well within
                // the buffer.
                std::snprintf(buf, sizeof buf, "0x%08X",
                              static_cast<uint32_t>(w[static_cast<size_t>(kHeaderWords + r * 9 + c)]));
                out << (c ? " " : "  ") << buf;
            }
            out << "\n";
        }
        return out.str();
    }
    // Written ahead of the cells layer, which works because compile() keeps portal lines until the
    // grid is decoded.
    for (int i = 0; i < kCells; ++i)
        if (portal[i] >= 0) out << "portal " << cellName(i) << " " << cellName(portal[i]) << "\n";

    // The member pointer picks which token of each cell to print, so one routine serves all six
    // layers. A layer that is not forced is left out when it holds only dots, and compile() then
    // gives those fields the same zeros.
    auto layer = [&](const char* name, std::string CellText::*field, bool always) {
        bool used = always;
        for (const CellText& c : cells)
            used = used || (c.*field != "." && !(field == &CellText::piece && c.piece == "-"));
        if (!used) return;
        size_t width = 1;
        for (const CellText& c : cells)
            width = std::max(width, (c.*field).size());
        out << "\n" << name << ":\n";
        for (int r = 0; r < 9; ++r) {
            out << " ";
            for (int c = 0; c < 9; ++c) {
                const std::string& tok = cells[r * 9 + c].*field;
                // Pads to the widest token of the layer. As width is the maximum over all cells,
                // the subtraction cannot go below zero.
                out << " " << tok << std::string(width - tok.size(), ' ');
            }
            out << "\n";
        }
    };
    layer("cells", &CellText::cell, true);
    // The pieces layer is always written: without it the compiler would choose defaults.
    layer("pieces", &CellText::piece, true);
    layer("powers", &CellText::power, false);
    layer("shells", &CellText::shells, false);
    layer("blocks", &CellText::blocks, false);
    layer("covers", &CellText::covers, false);
    std::string text = out.str();
    // Trailing spaces from the column padding are noise in files people edit.
    std::string clean;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        // getline() removes the line end, so it is added again here.
        clean += line + "\n";
    }
    return clean;
}
