#include "app/Global.h"

#include <cassert>
#include <cmath>
#include <map>

#include "app/JniUtil.h"
#include "data/SysMap.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "player/UserData.h"

#include "level/BoardView.h"
#include "map/MainView.h"
#include "windows/PublicPopWin.h"

namespace Global {

int currMapId = 1;
bool is_GetNewAnimal = false;
bool is_EnterNextPoint = false;
BoardView* boardView = nullptr;
MainView* mainView = nullptr;
int64_t lastPressReturnTime = kNoPressYet;
std::vector<SysMap*> sysMapDefineList;
namespace {
// Records replaced by reloadSysMap: someone may still point at them.
std::vector<SysMap*> retiredSysMaps;
// The cache lives as long as the process; its references go with it.
struct ReleaseCacheAtExit {
    ~ReleaseCacheAtExit() {
        for (SysMap* map : sysMapDefineList)
            map->release();
        sysMapDefineList.clear();
        for (SysMap* map : retiredSysMaps)
            map->release();
        retiredSysMaps.clear();
    }
} releaseCacheAtExit;
} // namespace
// The font shipped with the game; every run-time label can draw it.
std::string fontName = "fonts/Quicksand-Bold.ttf";

namespace {

std::map<int, SceneFactory>& factories() {
    static std::map<int, SceneFactory> map;
    return map;
}

} // namespace

void setCurrMapId(int mapId) {
    currMapId = mapId;
    is_GetNewAnimal = false;
}

void setSceneFactory(WinOriginType target, SceneFactory factory) {
    if (factory)
        factories()[target] = std::move(factory);
    else
        factories().erase(target);
}

void setSceneFactory(WinOriginType target, std::function<engine::Scene*()> factory) {
    if (!factory) {
        factories().erase(target);
        return;
    }
    factories()[target] = [factory = std::move(factory)](int) { return factory(); };
}

void setSceneFactory(WinOriginType target, std::nullptr_t) {
    factories().erase(target);
}

engine::Node* mainScreen() {
    if (mainView) return mainView;
    if (boardView) return boardView;
    return nullptr;
}

bool hasSceneFactory(WinOriginType target) {
    return factories().count(target) != 0;
}

void changeScene(WinOriginType target) {
    changeScene(target, target == WOT_BOARD ? currMapId : 0);
}

void changeScene(WinOriginType target, int mapId) {
    if (target != WOT_MAIN && target != WOT_BOARD) return;
    const char* what = target == WOT_MAIN ? "the world map" : "the level scene";
    auto it = factories().find(target);
    if (it == factories().end()) {
        engine::log("Global: changeScene(%d): no scene factory registered for %s", int(target), what);
        assert(!"changeScene: no scene factory registered for this target");
        return;
    }
    engine::Scene* scene = it->second(mapId);
    if (!scene) {
        engine::log("Global: changeScene(%d): %s could not be built; the scene stays", int(target), what);
        return;
    }
    engine::Director::getInstance()->replaceScene(scene);
    // The new scene set its own pointer while it was built; the old one goes.
    if (target == WOT_MAIN)
        boardView = nullptr;
    else
        mainView = nullptr;
}

SysMap* getSysMap() {
    return getSysMap(currMapId);
}

SysMap* getSysMap(int mapId) {
    for (SysMap* map : sysMapDefineList)
        if (map->mapId == mapId) return map;
    SysMap* map = SysMap::create(mapId);
    if (!map) return nullptr; // logged by SysMap with the path and reason
    map->retain();
    sysMapDefineList.push_back(map);
    return map;
}

SysMap* reloadSysMap(int mapId) {
    // The old record may still be pointed at (a window showing its goal): it stays alive.
    for (auto it = sysMapDefineList.begin(); it != sysMapDefineList.end(); ++it)
        if ((*it)->mapId == mapId) {
            retiredSysMaps.push_back(*it);
            sysMapDefineList.erase(it);
            break;
        }
    return getSysMap(mapId);
}

namespace {
bool g_hasDeal = false;
uint64_t g_deal = 0;
} // namespace

void setNextDeal(uint64_t seed) {
    g_hasDeal = true;
    g_deal = seed;
}

bool takeNextDeal(uint64_t& seed) {
    if (!g_hasDeal) return false;
    g_hasDeal = false;
    seed = g_deal;
    return true;
}

int64_t backKeySecond() {
    // The game's own time, never the wall clock: a script or a replay gets the same windows
    // however fast it is fed. A hair of slack so that 60 frames of 1/60 s make a whole second.
    return static_cast<int64_t>(std::floor(engine::Director::getInstance()->getTotalTime() + 1e-6));
}

void onPressReturn() {
    const int64_t now = backKeySecond();
    // One press per second of game time. A clock behind the last press is a new game clock (the
    // director was reset): that press counts.
    if (now == lastPressReturnTime) return;
    if (boardView && boardView->isShowingTarget) return;
    lastPressReturnTime = now;

    if (PublicPopWin::openWin) {
        PublicPopWin::closePopWin();
        return;
    }
    if (mainView) {
        UserData::getInstance()->saveData();
        JniUtil::showDialog();
    } else if (boardView) {
        UserData::getInstance()->saveData();
        PublicPopWin::showSettingWin(WOT_BOARD);
    } else {
        JniUtil::showDialog();
    }
}

} // namespace Global
