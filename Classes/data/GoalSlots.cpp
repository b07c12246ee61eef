/*
 * Turns a level's goal into the list of target slots to draw, where shells and walkers take slot
 * 1, wanted pieces take one slot for each count above 0, and other goals give an empty list.
 */
#include "data/GoalSlots.h"

#include "board/GameStatus.h"
#include "data/ItemID.h"
#include "data/SysMap.h"

namespace GoalSlots {

namespace {

std::string pieceImage(int itemId) {
    return "res/item_" + std::to_string(itemId) + ".png";
}

} // namespace

std::vector<GoalSlot> of(int type, const int32_t (&items)[3], const int32_t (&counts)[3], int shells) {
    std::vector<GoalSlot> slots;
    switch (type) {
    case MapTargetShell:
        slots.push_back({1, kShellImage, shells});
        break;
    case MapTargetClear:
    case MapTargetDropOut:
        // Counts of 30, 0 and 12 fill slots 1 and 3: a piece keeps its own place.
        for (int i = 0; i < 3; ++i)
            if (counts[i] > 0) slots.push_back({i + 1, pieceImage(items[i]), counts[i]});
        break;
    case MapTargetWalker:
        slots.push_back({1, pieceImage(int(ItemID::Walker)), GoalSlot::kUncounted});
        break;
    default:
        break;
    }
    return slots;
}

std::vector<GoalSlot> of(const SysMap& map, int shells) {
    return of(map.targetType, map.needClearItem, map.needClearCnt, shells);
}

} // namespace GoalSlots
