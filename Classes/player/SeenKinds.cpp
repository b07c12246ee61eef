/*
 * Keeps a set of keys in a property list and holds nothing in memory between calls. isSeen, all
 * and markSeen each start with readMap, which turns a missing, oversized or broken file into an
 * empty map, so they need no error handling for reads. markSeen then writes the whole map back.
 */
#include "player/SeenKinds.h"

#include <algorithm>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Value.h"

namespace {

engine::ValueMap readMap() {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string path = SeenKinds::getFilePath();
    if (!files->isFileExist(path)) return {};
    // A key per kind takes a few hundred bytes: a huge file is not read into memory.
    const long long size = files->getFileSize(path);
    // The limit is 1048576 bytes, and a file of exactly that size is still read.
    if (size > SeenKinds::kMaxFileBytes) {
        engine::log("SeenKinds: [%s] cannot be read (the file is %lld bytes, more than %lld); the new-thing "
                    "cards show again",
                    path.c_str(), size, SeenKinds::kMaxFileBytes);
        return {};
    }
    bool ok = false;
    std::string error;
    engine::ValueMap map = engine::FileUtils::parseValueMap(files->getStringFromFile(path), &ok, &error);
    if (!ok) {
        engine::log("SeenKinds: [%s] cannot be read (%s); the new-thing cards show again", path.c_str(),
                    error.c_str());
        return {};
    }
    return map;
}

// Only a plain yes counts: a dictionary or list where a flag belongs reads as not seen.
bool isSeenValue(const engine::Value& v) {
    const engine::Value::Type type = v.getType();
    if (type == engine::Value::Type::MAP || type == engine::Value::Type::VECTOR ||
        type == engine::Value::Type::NONE)
        return false;
    return v.asBool();
}

} // namespace

std::string SeenKinds::getFilePath() {
    return engine::FileUtils::getInstance()->getWritablePath() + kFileName;
}

bool SeenKinds::isSeen(const std::string& key) {
    const engine::ValueMap map = readMap();
    auto it = map.find(key);
    // A key stored with a false value counts as not seen, just like a missing one.
    return it != map.end() && isSeenValue(it->second);
}

std::vector<std::string> SeenKinds::all() {
    std::vector<std::string> keys;
    for (const auto& [key, value] : readMap())
        if (isSeenValue(value)) keys.push_back(key);
    // Sorting gives callers a fixed order, whatever order the map yields its keys in.
    std::sort(keys.begin(), keys.end());
    return keys;
}

bool SeenKinds::markSeen(const std::string& key) {
    // The other keys are read first because the write replaces the whole file; after a failed read
    // only the new key ends up in it.
    engine::ValueMap map = readMap();
    map[key] = engine::Value(true);
    const std::string path = getFilePath();
    if (engine::FileUtils::getInstance()->writeValueMapToFile(map, path)) return true;
    engine::log("SeenKinds: [%s] cannot be written; the card for \"%s\" shows again", path.c_str(),
                key.c_str());
    return false;
}
