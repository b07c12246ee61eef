// The target slots of a goal, which the start window, the target window and the level's HUD all
// draw from: one row per goal kind, with the edge cases the screens rely on.
#include <gtest/gtest.h>

#include <vector>

#include "board/GameStatus.h"
#include "data/GoalSlots.h"

namespace {

struct Case {
    const char* why;
    int type;
    // items[i] and counts[i] together describe slot i + 1, so {3, 0, 5} with {12, 0, 7} fills
    // slots 1 and 3. A count of 0 drops the kind: the 8 in the drop-out case gets no slot.
    int32_t items[3];
    int32_t counts[3];
    // Shells to count, or kUncounted when the number is told in words and the slot is to carry
    // none.
    int shells;
    std::vector<GoalSlot> want;
};

TEST(GoalSlots, EachGoalKindFillsItsSlots) {
    constexpr int kNone = GoalSlot::kUncounted;
    const Case cases[] = {
        {"a score goal shows its number, no slot", MapTargetScore, {}, {}, kNone, {}},
        {"shells: slot 1 with the shell picture, counted when asked",
         MapTargetShell,
         {},
         {},
         25,
         {{1, "res/shell_goal.png", 25}}},
        {"shells in a window: the words say how many",
         MapTargetShell,
         {},
         {},
         kNone,
         {{1, "res/shell_goal.png", kNone}}},
        {"pieces keep their own slots: a gap in the middle stays a gap",
         MapTargetClear,
         {3, 0, 5},
         {12, 0, 7},
         kNone,
         {{1, "res/item_3.png", 12}, {3, "res/item_5.png", 7}}},
        {"drop-outs, only the wanted ones",
         MapTargetDropOut,
         {7, 8, 0},
         {2, 0, 0},
         kNone,
         {{1, "res/item_7.png", 2}}},
        {"walkers: the walker, no count (its home shows)",
         MapTargetWalker,
         {},
         {},
         kNone,
         {{1, "res/item_10.png", kNone}}},
        {"an unknown goal fills nothing", 9, {1, 2, 3}, {1, 1, 1}, kNone, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const std::vector<GoalSlot> got = GoalSlots::of(c.type, c.items, c.counts, c.shells);
        // A different number of slots ends the test here, as the loop reads want at the positions
        // of got.
        ASSERT_EQ(got.size(), c.want.size());
        for (size_t i = 0; i < got.size(); ++i) {
            // The fields are compared one by one, so a failure tells whether slot, picture or
            // count is off.
            EXPECT_EQ(got[i].slot, c.want[i].slot);
            EXPECT_EQ(got[i].image, c.want[i].image);
            EXPECT_EQ(got[i].count, c.want[i].count);
        }
    }
}

} // namespace
