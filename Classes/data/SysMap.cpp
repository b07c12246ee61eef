// Reads and decodes level files. The words are assembled byte by byte so the result does not
// depend on the host's byte order. The colour permutation draws from the 48-bit generator,
// which the application seeds with the time (tests seed it themselves).
#include "data/SysMap.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "board/GameStatus.h"
#include "board/Random.h"
#include "data/PropsID.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"

// Turns the leading bytes of a level file into a SysMap and hands out its cells on request.
// Loading runs from path lookup through the byte read and the length check to the split of the
// words into fields. Colour numbers in the file are slots, not final colours: a permutation drawn
// per map translates them, so it has to exist before the targets are decoded. Cells stay stored as
// raw words, and a cell is decoded and sanitized again each time it is requested.
std::string SysMap::getFilePath(int n) {
    return "data/map_" + std::to_string(n) + ".dat";
}

// `fileBytes` may be null and is written only on success. If the size lookup gives a negative
// result, the number of bytes read stands in for it.
bool SysMap::readFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error,
                      long long* fileBytes) {
    if (!engine::FileUtils::readFileHead(path, kFileBytes, bytes, error)) return false;
    if (fileBytes) {
        const long long size = engine::FileUtils::getInstance()->getFileSize(path);
        *fileBytes = size >= 0 ? size : static_cast<long long>(bytes.size());
    }
    return true;
}

SysMap* SysMap::create(int n) {
    const std::string path = getFilePath(n);
    // Name the file that is actually read, so a short file can be found on disk.
    const std::string fullPath = engine::FileUtils::getInstance()->fullPathForFilename(path);
    std::vector<uint8_t> bytes;
    // This text is logged when the path lookup yields nothing, because readFile is then skipped
    // and cannot set a reason.
    std::string error = "missing";
    long long fileBytes = -1;
    if (fullPath.empty() || !readFile(fullPath, bytes, error, &fileBytes)) {
        engine::log("SysMap: [%s] cannot read the level file (%s)",
                    fullPath.empty() ? path.c_str() : fullPath.c_str(), error.c_str());
        return nullptr;
    }
    return createFromData(n, bytes, fullPath, nullptr, fileBytes);
}

SysMap* SysMap::createFromData(int mapId, const std::vector<uint8_t>& bytes, const std::string& source,
                               std::string* error, long long fileBytes) {
    const std::string name = source.empty() ? getFilePath(mapId) : source;
    // A negative `fileBytes` means the size on disk is unknown. The value only feeds the debug
    // line; the length check below uses the bytes actually held.
    const long long size = fileBytes >= 0 ? fileBytes : static_cast<long long>(bytes.size());
    engine::logDebug("size: %d,%d", static_cast<int>(std::min<long long>(size, INT32_MAX)),
                     static_cast<int>(std::min<long long>(size, INT32_MAX) / 4));
    if (bytes.size() < static_cast<size_t>(kFileBytes)) {
        std::string reason =
            "level file is " + std::to_string(bytes.size()) + " bytes, needs " + std::to_string(kFileBytes);
        engine::log("SysMap: [%s] %s", name.c_str(), reason.c_str());
        if (error) *error = reason;
        return nullptr;
    }
    int32_t words[kWordCount];
    for (int i = 0; i < kWordCount; ++i) {
        const uint8_t* b = &bytes[static_cast<size_t>(i) * 4];
        // The casts come before the shifts because a byte of 128 or more shifted by 24 would not
        // fit a signed int. Bytes 10 27 00 00 (hex) give 0x2710, which is 10000.
        uint32_t u = static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
                     (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
        words[i] = static_cast<int32_t>(u);
    }
    auto* map = new SysMap();
    map->mapId = mapId;
    map->decodeWords(words);
    for (const std::string& problem : map->cellProblems)
        engine::log("SysMap: [%s] %s", name.c_str(), problem.c_str());
    map->autorelease();
    return map;
}

void SysMap::decodeWords(const int32_t* w) {
    targetType = w[0];
    targetValue = w[1];
    targetValue2 = w[2];
    targetValue3 = w[3];
    limitType = w[4];
    limitValue = w[5];
    reserved = w[6];
    for (int i = 0; i < 6; ++i)
        itemWeight[i] = w[7 + i];
    for (int i = 0; i < 3; ++i)
        starScore[i] = w[13 + i];
    for (int i = 0; i < 3; ++i) {
        // Signed division: the quotient is the power, the remainder its weight.
        randBuff[i] = w[16 + i] / 1000;
        // 3025 gives power 3 with weight 25. Division truncates toward zero, so -3025 gives -3 and
        // -25.
        randBuffWeight[i] = w[16 + i] % 1000;
    }
    for (int i = 0; i < kGridCount; ++i)
        gridData[i] = w[kHeaderWords + i];

    // Forward shuffle of the six colours, drawn anew for every record.
    for (int k = 0; k < 6; ++k)
        realItemId[k] = k + 1;
    // Entry k swaps with an entry at or before it, possibly itself, so the array remains a
    // permutation of 1 to 6.
    for (int k = 1; k < 6; ++k) {
        int j = lrand48Below(k + 1);
        std::swap(realItemId[k], realItemId[j]);
    }

    // Clearing first leaves zeros in slots the target type does not fill, such as the third one
    // for drop-out targets.
    for (int i = 0; i < 3; ++i) {
        needClearItem[i] = 0;
        needClearCnt[i] = 0;
    }
    // Packs as item * 10000 + count: 20015 means 15 pieces of colour slot 2, whose real colour
    // comes from the permutation, while 70003 means 3 of item 7, unpermuted.
    auto setTarget = [this](int slot, int32_t v) {
        needClearCnt[slot] = v % 10000;
        needClearItem[slot] = getRealItemId(v / 10000);
    };
    if (targetType == MapTargetClear) {
        setTarget(0, targetValue);
        setTarget(1, targetValue2);
        setTarget(2, targetValue3);
    } else if (targetType == MapTargetDropOut) {
        // Drop-out targets start at the second value, so values two and three land in slots 0 and
        // 1.
        setTarget(0, targetValue2);
        setTarget(1, targetValue3);
    }

    propsId[0] = int(limitType == MapLimitTime ? PropsID::BuffLine : PropsID::BuffRange);
    propsId[1] = int(PropsID::BuffColor);
    propsId[2] = int(PropsID::Shuffle);
    propsId[3] =
        int(targetType == MapTargetShell || targetType == MapTargetDropOut ? PropsID::Clear : PropsID::Swap);

    cellProblems.clear();
    // These decoded cells serve only to collect problems. `gridData` keeps the unsanitized words,
    // which is why getGrid has to sanitize again.
    for (int i = 0; i < kGridCount; ++i) {
        SysMapGrid grid;
        grid.decode(static_cast<uint32_t>(gridData[i]));
        std::string problem = grid.sanitize(i);
        if (!problem.empty()) cellProblems.push_back(problem);
    }
}

// Only 1 to 6 go through the permutation; higher ids pass unchanged and anything below 1 becomes
// 0.
int SysMap::getRealItemId(int slot) const {
    if (slot < 1) return 0;
    if (slot > 6) return slot;
    return realItemId[slot - 1];
}

// Returns null outside the grid. The sanitize message is dropped here because decodeWords has
// already recorded it, and changes to the returned cell do not reach `gridData`.
SysMapGrid* SysMap::getGrid(int index) const {
    if (index < 0 || index >= kGridCount) return nullptr;
    SysMapGrid* grid = SysMapGrid::create(static_cast<uint32_t>(gridData[index]));
    grid->sanitize(index);
    return grid;
}
