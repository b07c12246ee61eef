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

} // namespace

std::string SeenKinds::getFilePath() {
    return engine::FileUtils::getInstance()->getWritablePath() + kFileName;
}

bool SeenKinds::isSeen(const std::string& key) {
    const engine::ValueMap map = readMap();
    auto it = map.find(key);
    return it != map.end() && it->second.asBool();
}

std::vector<std::string> SeenKinds::all() {
    std::vector<std::string> keys;
    for (const auto& [key, value] : readMap())
        if (value.asBool()) keys.push_back(key);
    std::sort(keys.begin(), keys.end());
    return keys;
}

bool SeenKinds::markSeen(const std::string& key) {
    engine::ValueMap map = readMap();
    map[key] = engine::Value(true);
    const std::string path = getFilePath();
    if (engine::FileUtils::getInstance()->writeValueMapToFile(map, path)) return true;
    engine::log("SeenKinds: [%s] cannot be written; the card for \"%s\" shows again", path.c_str(), key.c_str());
    return false;
}
