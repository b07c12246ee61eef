#include "app/SoundSettings.h"

#include "app/SoundMgr.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Value.h"

std::string SoundSettings::getFilePath() {
    return engine::FileUtils::getInstance()->getWritablePath() + kFileName;
}

void SoundSettings::load() {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string path = getFilePath();
    if (!files->isFileExist(path)) return;
    // Two switches take a few hundred bytes: a huge file is not read into memory at start-up.
    const long long size = files->getFileSize(path);
    if (size > kMaxFileBytes) {
        engine::log("SoundSettings: [%s] cannot be read (the file is %lld bytes, more than %lld); music "
                    "and effects stay on",
                    path.c_str(), size, kMaxFileBytes);
        return;
    }
    bool ok = false;
    std::string error;
    engine::ValueMap map = engine::FileUtils::parseValueMap(files->getStringFromFile(path), &ok, &error);
    if (!ok) {
        engine::log("SoundSettings: [%s] cannot be read (%s); music and effects stay on", path.c_str(),
                    error.c_str());
        return;
    }
    SoundMgr* sound = SoundMgr::getInstance();
    auto read = [&](const char* key, bool& on) {
        auto it = map.find(key);
        if (it == map.end()) return;
        const engine::Value::Type type = it->second.getType();
        if (type == engine::Value::Type::MAP || type == engine::Value::Type::VECTOR ||
            type == engine::Value::Type::NONE) {
            engine::log("SoundSettings: [%s] \"%s\" is not a switch value; it stays on", path.c_str(), key);
            return;
        }
        on = it->second.asBool();
    };
    read(kMusicKey, sound->isMusicOn);
    read(kEffectsKey, sound->isSoundOn);
}

bool SoundSettings::save() {
    SoundMgr* sound = SoundMgr::getInstance();
    engine::ValueMap map;
    map[kMusicKey] = engine::Value(sound->isMusicOn);
    map[kEffectsKey] = engine::Value(sound->isSoundOn);
    return engine::FileUtils::getInstance()->writeValueMapToFile(map, getFilePath());
}
