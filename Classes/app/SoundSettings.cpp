/*
 * Keeps four switches (music, effects, reduced motion, larger text) in one small value-map file in
 * the writable folder. Loading first gives the two comfort switches their defaults, then lays the
 * stored values over the current ones; the two sound switches are not reset and keep what SoundMgr
 * holds. Saving writes all four together.
 */
#include "app/SoundSettings.h"

#include "app/Comfort.h"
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
    // Until the player chooses, reduced motion follows the desktop or the browser.
    Comfort::reducedMotion = Comfort::systemAsksReducedMotion();
    Comfort::largerText = false;
    // The defaults are set before this first return, so they also hold when the file is missing,
    // too large or unreadable.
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
    // Changes a switch only when its key holds a plain value. A file with nothing but a false
    // music key turns the music off and leaves the other three as they were.
    auto read = [&](const char* key, bool& on, const char* otherwise = "it stays on") {
        auto it = map.find(key);
        if (it == map.end()) return;
        const engine::Value::Type type = it->second.getType();
        if (type == engine::Value::Type::MAP || type == engine::Value::Type::VECTOR ||
            type == engine::Value::Type::NONE) {
            engine::log("SoundSettings: [%s] \"%s\" is not a switch value; %s", path.c_str(), key, otherwise);
            return;
        }
        on = it->second.asBool();
    };
    read(kMusicKey, sound->isMusicOn);
    read(kEffectsKey, sound->isSoundOn);
    read(Comfort::kReducedMotionKey, Comfort::reducedMotion, "it keeps its default");
    read(Comfort::kLargerTextKey, Comfort::largerText, "it keeps its default");
}

bool SoundSettings::save() {
    SoundMgr* sound = SoundMgr::getInstance();
    engine::ValueMap map;
    map[kMusicKey] = engine::Value(sound->isMusicOn);
    map[kEffectsKey] = engine::Value(sound->isSoundOn);
    // Written on every save, whichever switch was changed; from then on the stored value overrides
    // the system's preference at load.
    map[Comfort::kReducedMotionKey] = engine::Value(Comfort::reducedMotion);
    map[Comfort::kLargerTextKey] = engine::Value(Comfort::largerText);
    return engine::FileUtils::getInstance()->writeValueMapToFile(map, getFilePath());
}
