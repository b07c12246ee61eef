// merryden-level: the level maker's tool.
//   decode FILE [--seed N]   the level file as JSON: header, derived fields, the 81 cells
//   check FILE...            what is invalid or unplayable; exit status 1 when anything is
//   compile SRC OUT          level source text to a level file (refused when check fails)
//   source FILE              a level file back to source text
// Level files are read as bytes directly; the game reads the same bytes through SysMap.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "board/Random.h"
#include "data/LevelCheck.h"
#include "data/LevelSource.h"
#include "data/SysMap.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Ref.h"

namespace {

// The limit itself is allowed: compile asks for one byte more than this, so 1048576 bytes pass and
// 1048577 show that the file is too large.
constexpr size_t kMaxSourceBytes = 1024 * 1024;

// Returns 2 so that main can end with it directly; a wrong command line is thus told apart from a
// file that failed, which gives 1.
int usage() {
    std::fprintf(stderr, "usage: merryden-level decode FILE [--seed N]\n"
                         "       merryden-level check FILE...\n"
                         "       merryden-level compile SRC OUT [--no-check]\n"
                         "       merryden-level source FILE\n");
    return 2;
}

// Reads what a level file uses (its first 400 bytes); a folder or an unreadable path is
// reported and the caller goes on with the next file.
bool readLevelFile(const std::string& path, std::vector<uint8_t>& bytes, long long* fileBytes = nullptr) {
    std::string error;
    if (!SysMap::readFile(path, bytes, error, fileBytes)) {
        std::fprintf(stderr, "%s: cannot read the file: %s\n", path.c_str(), error.c_str());
        return false;
    }
    return true;
}

// Both failures are reported here, so a caller only has to turn false into its exit status. On
// false, words must not be used.
bool readWords(const std::string& path, LevelWords& words) {
    std::vector<uint8_t> bytes;
    if (!readLevelFile(path, bytes)) return false;
    if (!LevelSource::fromBytes(bytes, words)) {
        std::fprintf(stderr, "%s: %zu bytes, a level file needs %d\n", path.c_str(), bytes.size(),
                     SysMap::kFileBytes);
        return false;
    }
    return true;
}

// The level number in a name of the form ".../map_N.dat", else 0.
int mapIdFromPath(const std::string& path) {
    size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    int n = 0;
    char tail[8] = {};
    // Both conversions must succeed: "map_12.dat" gives n = 12 and tail ".dat". The width 7 leaves
    // room for the terminating zero in tail and still catches longer endings: "map_12.dat.bak"
    // gives ".dat.ba", which does not match, so the result is 0.
    if (std::sscanf(name.c_str(), "map_%d%7s", &n, tail) == 2 && std::string(tail) == ".dat") return n;
    return 0;
}

void quietLog(const char*) {}

int decode(const std::string& path, long seed) {
    std::vector<uint8_t> bytes;
    LevelWords words;
    long long fileBytes = 0;
    if (!readLevelFile(path, bytes, &fileBytes)) return 1;
    // The colour permutation is drawn from the 48-bit generator; a fixed seed keeps the output
    // repeatable.
    seedRand48(seed);
    // Log lines are dropped only while the map is built; the reason for a failure comes back
    // through error. The sink is reset before the result is looked at, so the early return below
    // cannot leave logging off.
    engine::setLogSink(quietLog);
    std::string error;
    SysMap* map = SysMap::createFromData(mapIdFromPath(path), bytes, path, &error);
    engine::setLogSink(nullptr);
    if (!map || !LevelSource::fromBytes(bytes, words)) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
        return 1;
    }
    using json = nlohmann::ordered_json;
    // A bare pointer carries no length, so the caller states how many values to copy; n must not
    // exceed the array behind a.
    auto arr = [](const int32_t* a, int n) { return json(std::vector<int32_t>(a, a + n)); };
    // ordered_json keeps the keys in the order written here. randBuffData is taken from raw words
    // 16 to 18 of the file, while randBuff under derived comes from the built map.
    json header = {{"targetType", map->targetType},       {"targetValue", map->targetValue},
                   {"targetValue2", map->targetValue2},   {"targetValue3", map->targetValue3},
                   {"limitType", map->limitType},         {"limitValue", map->limitValue},
                   {"reserved", map->reserved},           {"itemWeight", arr(map->itemWeight, 6)},
                   {"starScore", arr(map->starScore, 3)}, {"randBuffData", arr(&words[16], 3)}};
    // The seed is printed with these values because building the map draws random numbers: the
    // same file and seed are needed to get the same output again.
    json derived = {{"mapId", map->mapId},
                    {"seed", seed},
                    {"randBuff", arr(map->randBuff, 3)},
                    {"randBuffWeight", arr(map->randBuffWeight, 3)},
                    {"realItemId", arr(map->realItemId, 6)},
                    {"needClearItem", arr(map->needClearItem, 3)},
                    {"needClearCnt", arr(map->needClearCnt, 3)},
                    {"propsId", arr(map->propsId, 4)}};
    json cells = json::array();
    for (int i = 0; i < SysMap::kGridCount; ++i) {
        SysMapGrid g;
        g.decode(static_cast<uint32_t>(map->gridData[i]));
        // sanitize gets its own decoded copy, so whatever it changes there, the fields printed
        // below remain those stored in the file.
        SysMapGrid repaired;
        repaired.decode(static_cast<uint32_t>(map->gridData[i]));
        std::string problems = repaired.sanitize(i);
        // Cells are numbered row by row, nine to a row: index 40 is row 4, column 4. The word is
        // printed unsigned, so one with its top bit set does not come out negative.
        json cell = {{"index", i},
                     {"row", i / 9},
                     {"column", i % 9},
                     {"word", static_cast<uint32_t>(map->gridData[i])},
                     {"isExist", g.isExist},
                     {"gridType", g.gridType},
                     {"fillEntry", g.fillEntry},
                     {"itemExit", g.itemExit},
                     {"shellCnt", g.shellCnt},
                     {"linkValue", g.linkValue},
                     {"itemId", g.itemId},
                     {"itemBuff", g.itemBuff},
                     {"blockCnt", g.blockCnt},
                     {"cobweb", g.cobweb},
                     {"spider", g.spider},
                     {"pitch", g.pitch},
                     {"itemBlock", g.itemBlock},
                     {"itemShell", g.itemShell}};
        // The key is left out for a cell with nothing to report, so a reader of the JSON must test
        // for it.
        if (!problems.empty()) cell["problems"] = problems;
        cells.push_back(cell);
    }
    json out = {
        {"file", path}, {"bytes", fileBytes}, {"header", header}, {"derived", derived}, {"cells", cells}};
    std::cout << out.dump(1) << "\n";
    return 0;
}

// One bad file does not stop the rest: if the second of three cannot be read, the first and third
// are still checked and the status stays 1.
int check(const std::vector<std::string>& paths) {
    int status = 0;
    for (const std::string& path : paths) {
        LevelWords words;
        if (!readWords(path, words)) {
            status = 1;
            continue;
        }
        std::vector<LevelIssue> issues = LevelCheck::check(words);
        for (const LevelIssue& issue : issues)
            std::printf("%s: %s\n", path.c_str(), LevelCheck::format(issue).c_str());
        // Issues that are not errors are printed too but leave the status as it is.
        if (LevelCheck::hasErrors(issues)) status = 1;
    }
    return status;
}

int compile(const std::string& src, const std::string& out, bool runCheck) {
    // A source is a few kilobytes; a huge file or a device is refused without being read whole.
    std::vector<uint8_t> bytes;
    std::string error;
    if (!engine::FileUtils::readFileHead(src, kMaxSourceBytes + 1, bytes, error)) {
        std::fprintf(stderr, "%s: cannot read the file: %s\n", src.c_str(), error.c_str());
        return 1;
    }
    if (bytes.size() > kMaxSourceBytes) {
        std::fprintf(stderr, "%s: more than %zu bytes, too large for a level source\n", src.c_str(),
                     kMaxSourceBytes);
        return 1;
    }
    const std::string text(bytes.begin(), bytes.end());
    LevelWords words;
    std::vector<std::string> errors;
    if (!LevelSource::compile(text, words, errors)) {
        for (const std::string& e : errors)
            std::fprintf(stderr, "%s: %s\n", src.c_str(), e.c_str());
        return 1;
    }
    // The check runs and its issues are shown even with --no-check; that option only lifts the
    // refusal below.
    std::vector<LevelIssue> issues = LevelCheck::check(words);
    for (const LevelIssue& issue : issues)
        std::fprintf(stderr, "%s: %s\n", src.c_str(), LevelCheck::format(issue).c_str());
    if (runCheck && LevelCheck::hasErrors(issues)) {
        std::fprintf(stderr, "%s: not written, the level does not pass the check\n", out.c_str());
        return 1;
    }
    // Written beside the target and renamed, so a failed write never leaves half a level.
    bytes = LevelSource::toBytes(words);
    // The same folder keeps the rename within one file system. A file already there under the .tmp
    // name is overwritten.
    std::string tmp = out + ".tmp";
    {
        std::ofstream file(tmp, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Buffered bytes may fail to reach the disk only now; without the flush, the destructor
        // would hide that error. A failed open is caught by the same test, since writing to an
        // unopened stream marks it bad. The enclosing block closes the file before the rename.
        file.flush();
        if (!file) {
            std::fprintf(stderr, "%s: cannot write\n", tmp.c_str());
            std::remove(tmp.c_str());
            return 1;
        }
    }
    if (std::rename(tmp.c_str(), out.c_str()) != 0) {
        std::fprintf(stderr, "%s: cannot rename into place\n", out.c_str());
        std::remove(tmp.c_str());
        return 1;
    }
    return 0;
}

// No level check is made here, so a level that fails it can still be turned into text and mended.
int source(const std::string& path) {
    LevelWords words;
    if (!readWords(path, words)) return 1;
    std::cout << LevelSource::decompile(words);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return usage();
    const std::string cmd = args[0];
    int status;
    // Options are accepted only in the position shown by usage, and argument counts must match
    // exactly.
    if (cmd == "decode" && (args.size() == 2 || (args.size() == 4 && args[2] == "--seed"))) {
        long seed = 1;
        if (args.size() == 4) {
            char* end = nullptr;
            seed = std::strtol(args[3].c_str(), &end, 10);
            // Trailing characters are refused: for "12x" end points at the x.
            if (!end || *end) return usage();
        }
        status = decode(args[1], seed);
    } else if (cmd == "check" && args.size() >= 2) {
        status = check(std::vector<std::string>(args.begin() + 1, args.end()));
    } else if (cmd == "compile" && (args.size() == 3 || (args.size() == 4 && args[3] == "--no-check"))) {
        status = compile(args[1], args[2], args.size() == 3);
    } else if (cmd == "source" && args.size() == 2) {
        status = source(args[1]);
    } else {
        return usage();
    }
    // decode holds its map by a plain pointer, so the pool may be cleared only after the command
    // has returned.
    engine::AutoreleasePool::getInstance().clear();
    return status;
}
