// Process-wide state of the game thread: the selected level, the live scene, the two flags for
// the way back from a won level, the level-record cache; scene switching and the back key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/WinOriginType.h"

class BoardView;
class MainView;
class SysMap;
namespace engine {
class Node;
class Scene;
} // namespace engine

namespace Global {

extern int currMapId;          ///< the level last chosen on the map, 1-based
extern bool is_GetNewAnimal;   ///< set by the victory window, read by the map
extern bool is_EnterNextPoint; ///< victory's next button: the map opens the next start
extern BoardView* boardView;   ///< the live level scene's layer, or null
extern MainView* mainView;     ///< the live world map's layer, or null
/// lastPressReturnTime before any back press was acted on.
constexpr int64_t kNoPressYet = -1;
extern int64_t lastPressReturnTime;           ///< game-time second of the last back press acted on
extern std::vector<SysMap*> sysMapDefineList; ///< decoded levels, one reference each, never emptied
extern std::string fontName;                  ///< font file of the about texts (the game's own font)

/// Selects a level: currMapId and clears is_GetNewAnimal.
void setCurrMapId(int mapId);
/// Replaces the running scene by the world map or a level; other values: nothing. `mapId` is the
/// level to play (WOT_BOARD), or the level the player comes back from (WOT_MAIN, 0: none). The
/// target's factory must be registered (a missing one is a programming error); when it cannot
/// build its scene, the running scene stays.
void changeScene(WinOriginType target, int mapId);
/// The same with the level last chosen (currMapId) for a level, and no level for the map.
void changeScene(WinOriginType target);
/// The level record of `mapId`, decoded once and cached; null when the level cannot be read.
/// The caller does not release it.
SysMap* getSysMap(int mapId);
/// The level record of currMapId.
SysMap* getSysMap();
/// Decodes level `mapId` anew (its colour order drawn from the generator again) and caches that
/// record in place of the old one, which is kept alive for whoever still points at it. Null when
/// the level cannot be read.
SysMap* reloadSysMap(int mapId);

/// A deal from outside (the engine's deal event, from a replay of a simulator's game): the next
/// level board is dealt from this seed, as merryden-sim deals a game with it. Taken once.
void setNextDeal(uint64_t seed);
/// The waiting deal, if any: true with `seed` set, and the deal is gone.
bool takeNextDeal(uint64_t& seed);
/// The back key: one press per second of game time (backKeySecond); the target window blocks it; a recorded
/// window closes first; else the quit dialog (map, loading) or the pause window (level).
void onPressReturn();
/// The whole second of game time (the director's time) the back key counts in.
int64_t backKeySecond();

/// Builds the scene for a target from changeScene's level. The application registers the world
/// map's and the level scene's at its start (tests register their own); an empty factory removes
/// the target's. A factory returns an auto-released scene, or null when it cannot build one.
using SceneFactory = std::function<engine::Scene*(int mapId)>;
void setSceneFactory(WinOriginType target, SceneFactory factory);
/// A factory that needs no level.
void setSceneFactory(WinOriginType target, std::function<engine::Scene*()> factory);
/// Removes the target's factory.
void setSceneFactory(WinOriginType target, std::nullptr_t);
/// The live main screen as a node: the world map if it runs, else the level scene; null if none.
/// Windows open on it.
engine::Node* mainScreen();
/// True when a factory is registered for the target.
bool hasSceneFactory(WinOriginType target);

} // namespace Global
