/*
 * Builds a full 9 x 9 board, runs it with the invariants checked, and requires that it offers a
 * move and comes to rest. findNextMove() goes first because the printed nextMove entries are its
 * result.
 */
#include "BoardTestUtil.h"

using namespace boardtest;

TEST(Smoke, BoardBuildsAndSettles) {
    BoardHarness h(7);
    Level level;
    level.rows = std::vector<std::string>(9, "? ? ? ? ? ? ? ? ?");
    for (int c = 0; c < 9; ++c) level.rows[0] = "?F ?F ?F ?F ?F ?F ?F ?F ?F";
    MapBoard* b = h.build(level);
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(b->isUnplayable());
    std::cout << kinds(b);
    EXPECT_EQ(h.advanceChecked(2), "");
    ASSERT_TRUE(b->findNextMove());
    std::cout << b->nextMove[0] << " " << b->nextMove[1] << " " << b->nextMove[2] << "\n";
    // play the hinted move: the mover goes to the gap/completion cell
    EXPECT_TRUE(h.settle());
}
