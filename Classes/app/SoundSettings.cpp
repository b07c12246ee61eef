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
    bool ok = false;
    std::string error;
    engine::ValueMap map = engine::FileUtils::parseValueMap(files->getStringFromFile(path), &ok, &error);
    if (!ok) {
        engine::log("SoundSettings: [%s] cannot be read (%s); music and effects stay on", path.c_str(),
                    error.c_str());
        return;
    }
    SoundMgr* sound = SoundMgr::getInstance();
    auto music = map.find(kMusicKey);
    if (music != map.end()) sound->isMusicOn = music->second.asBool();
    auto effects = map.find(kEffectsKey);
    if (effects != map.end()) sound->isSoundOn = effects->second.asBool();
}

bool SoundSettings::save() {
    SoundMgr* sound = SoundMgr::getInstance();
    engine::ValueMap map;
    map[kMusicKey] = engine::Value(sound->isMusicOn);
    map[kEffectsKey] = engine::Value(sound->isSoundOn);
    return engine::FileUtils::getInstance()->writeValueMapToFile(map, getFilePath());
}
