// The target slots that show a level's goal on the three screens that show it (the start
// window, the target window and the level's HUD): which of their three slots shows which
// piece, and the number to reach. Each screen draws the slots in its own way; a score goal
// shows its number instead and fills none.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class SysMap;

struct GoalSlot {
    static constexpr int kUncounted = -1;
    int slot = 1;           ///< 1-3: the layouts' "ImgTarget" + slot with its picture "imgitem" + slot
    std::string image;      ///< the picture of what is counted (an image file)
    int count = kUncounted; ///< the number to reach, or kUncounted (walkers show their home instead)
};

namespace GoalSlots {

/// Picture of the shells goal.
inline constexpr const char* kShellImage = "res/shell_goal.png";

/// The slots of a goal: `type` a MapTarget; `items` and `counts` the wanted pieces of goals 3
/// and 4, a slot for each count above 0 (in its own slot); `shells` the number the slot of goal
/// 2 shows (the windows say it in words and show none).
std::vector<GoalSlot> of(int type, const int32_t (&items)[3], const int32_t (&counts)[3],
                         int shells = GoalSlot::kUncounted);
/// The slots of a level record's goal.
std::vector<GoalSlot> of(const SysMap& map, int shells = GoalSlot::kUncounted);

} // namespace GoalSlots
