// The named event bus: a sender dispatches a name with one pointer-sized payload and every
// listener registered under that name runs before dispatch returns. Built on the engine's
// custom events, so there is one registry for the whole game. Removal is by name.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/Events.h"
#include "engine/Node.h"

class GameEvent : public engine::Node {
  public:
    using Callback = std::function<void(engine::EventCustom*)>;

    /// The bus node, created and retained on the first call; never added to a scene.
    static GameEvent* getInstance();

    /// Runs every listener of `name` now, on the caller's (game) thread. No listener: no-op.
    static void dispatch(const std::string& name, void* payload = nullptr);
    /// Registers `callback` under `name` as a fixed-priority listener; it stays until removed by
    /// name (the owner only selects the dispatcher). Registering twice registers twice.
    static void addEventListener(engine::Node* owner, const std::string& name, const Callback& callback);
    /// Removes every listener of `name`, whoever registered it.
    static void removeEventListener(engine::Node* owner, const std::string& name);

    /// A signed int carried in the payload slot itself (not a pointer to it).
    static void* intPayload(int value) { return reinterpret_cast<void*>(static_cast<intptr_t>(value)); }
    static int payloadInt(const void* payload) {
        return static_cast<int>(reinterpret_cast<intptr_t>(payload));
    }
    static int payloadInt(const engine::EventCustom* event) { return payloadInt(event->getUserData()); }

  private:
    GameEvent() = default;
};

// Every event name of the game.
namespace GameEventName {
inline constexpr const char* MapBoardItemMoved = "MapBoardItemMoved"; ///< null; a swap finished
inline constexpr const char* MapBoardAllActionFinished = "MapBoardAllActionFinished"; ///< null; board settled
inline constexpr const char* OpenWinEvent = "OpenWinEvent";   ///< null; a window opened
inline constexpr const char* CloseWinEvent = "CloseWinEvent"; ///< null; the window cleared
inline constexpr const char* DC_AP = "DC_AP";                 ///< int: hearts added / spent
inline constexpr const char* DC_Gold = "DC_Gold";             ///< int: gold added / spent
inline constexpr const char* DC_Props = "DC_Props";           ///< int: props added
inline constexpr const char* OrderSuccess = "OrderSuccess";   ///< null; a gold purchase done
} // namespace GameEventName
