/*
 * Turns sound numbers into effect files and passes them, and the looping music track, to the
 * engine's audio service. Playing by number looks up the table row, builds the paths and ends in
 * the overload that takes a file list, which is where the effects switch and the volume are
 * tested. Preloading uses the same table and path builder, so the preloaded paths are exactly
 * those played later.
 */
#include "app/SoundMgr.h"

#include <algorithm>

#include "app/SoundSettings.h"
#include "engine/Audio.h"

namespace {

constexpr const char* kSoundDir = "sound/";

// Row k-1 holds the files of sound k, played together in this order.
const std::vector<std::vector<const char*>>& soundTable() {
    // Numbers map to rows by position alone. A row put in the middle would shift every sound after
    // it, so a new one belongs at the end, with its number added to the enum.
    static const std::vector<std::vector<const char*>> table = {
        {"clickbtn"},               // 1 SoundClickBtn
        {"clickbtn"},               // 2 SoundClickBtn2
        {"openwin"},                // 3 SoundOpenWin
        {"getgoods"},               // 4 SoundGetGoods
        {"lightstar"},              // 5 SoundLightStar
        {"countdown"},              // 6 SoundCountDown
        {"readygo"},                // 7 SoundReadyGo
        {"selectitem"},             // 8 SoundSelectItem
        {"exchangeitem"},           // 9 SoundExchangeItem
        {"clearitem"},              // 10 SoundClearItem
        {"dropitem"},               // 11 SoundDropItem
        {"exchangeitem"},           // 12 SoundExchangeItem2
        {"createbomb"},             // 13 SoundCreateBomb
        {"surprise", "combo_1"},    // 14 SoundCombo1
        {"surprise", "combo_2"},    // 15 SoundCombo2
        {"surprise", "combo_3"},    // 16 SoundCombo3
        {"surprise", "combo_4"},    // 17 SoundCombo4
        {"lineorvertical"},         // 18 SoundLineOrVertical
        {"rangebomb", "clearitem"}, // 19 SoundRangeBomb
        {"launchbomb"},             // 20 SoundLaunchBomb
        {"colorbomb", "clearitem"}, // 21 SoundColorBomb
        {"launchprop"},             // 22 SoundLaunchProp
        {"exchangeitem"},           // 23 SoundExchangeItem3
        {"addtime"},                // 24 SoundAddTime
    };
    return table;
}

std::string soundPath(const char* name) {
    return std::string(kSoundDir) + name + SoundMgr::kExtension;
}

} // namespace

SoundMgr* SoundMgr::getInstance() {
    static SoundMgr* instance = new SoundMgr();
    return instance;
}

std::vector<std::string> SoundMgr::filesFor(int type) {
    const auto& table = soundTable();
    // Plain integers cast to the enum also arrive here, so any value is possible. With 24 rows, 24
    // reads index 23, while 0 and 25 give an empty list and play nothing.
    if (type < 1 || type > static_cast<int>(table.size())) return {};
    std::vector<std::string> files;
    for (const char* name : table[type - 1])
        files.push_back(soundPath(name));
    return files;
}

void SoundMgr::preloadBgMusic() {
    engine::AudioEngine::getInstance()->preloadBackgroundMusic(std::string(kBgMusic) + kExtension);
}

void SoundMgr::preloadEffect() {
    std::vector<std::string> done;
    for (const auto& row : soundTable()) {
        for (const char* name : row) {
            std::string path = soundPath(name);
            // Rows share files: "exchangeitem" stands in rows 9, 12 and 23 but is preloaded once.
            if (std::find(done.begin(), done.end(), path) != done.end()) continue;
            done.push_back(path);
            engine::AudioEngine::getInstance()->preloadEffect(path);
        }
    }
}

void SoundMgr::playBgMusic() {
    if (!isMusicOn) return;
    engine::AudioEngine::getInstance()->playBackgroundMusic(std::string(kBgMusic) + kExtension, true);
}

bool SoundMgr::keepSwitches() {
    return SoundSettings::save();
}

void SoundMgr::setMusicOn() {
    // Flipped before the call below, because playBgMusic returns at once while the switch is off.
    isMusicOn = !isMusicOn;
    if (isMusicOn)
        playBgMusic();
    else
        engine::AudioEngine::getInstance()->stopBackgroundMusic(false);
}

void SoundMgr::setSoundOn() {
    isSoundOn = !isSoundOn;
    if (!isSoundOn) engine::AudioEngine::getInstance()->stopAllEffects();
}

void SoundMgr::setSoundStatus(bool on) {
    isMusicOn = on;
    isSoundOn = on;
}

void SoundMgr::playSound(SoundType type) {
    playSound(filesFor(static_cast<int>(type)));
}

void SoundMgr::playSound(std::vector<std::string> files) {
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    // Tested once for the whole list, so a sound made of two files starts both or neither.
    if (!isSoundOn || audio->getEffectsVolume() <= 0) return;
    for (const auto& file : files)
        audio->playEffect(file, false, 1.0f, 0.0f, 1.0f);
}
