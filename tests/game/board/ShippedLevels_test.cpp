// Whole shipped levels played by a greedy player through the real touch handlers (and a few
// props), with the board's invariants checked after every frame: drop-out pieces, pitch and
// volcanoes, a walker's road, countdown pieces and traps.
#include "BoardTestUtil.h"

using namespace boardtest;

namespace {

// Plays until a window is asked for or 400 moves; "" or the first broken invariant.
std::string playGreedy(BoardHarness& h, MapBoard* b) {
    std::string problem;
    auto settle = [&] {
        for (int f = 0; f < 1200 && !b->isAtRest() && problem.empty(); ++f) {
            h.step();
            problem = b->checkInvariants();
        }
    };
    for (int move = 0; move < 400 && PublicPopWin::getRequests().empty() && problem.empty(); ++move) {
        settle();
        if (!problem.empty() || !PublicPopWin::getRequests().empty()) break;
        if (move % 5 == 2) {
            // One prop now and then: power props act at once, the clear prop on a movable cell.
            const int p = 1 + (move / 5) % 3;
            if (p == 1) b->usePropsBuffLine();
            if (p == 2) b->usePropsBuffRange();
            if (p == 3 && b->usePropsClear()) {
                for (int i = 0; i < 81; ++i) {
                    if (b->getGrids()[(move * 7 + i) % 81]->enableMove()) {
                        h.tap((move * 7 + i) % 81);
                        break;
                    }
                }
                b->cancelPropsClear();
            }
            settle();
        }
        if (!b->isAtRest() || !b->findNextMove()) continue;
        const auto [from, to] = hintedSwap(b);
        if (from >= 0) h.drag(from, MapBoard::getMoveDirection(from, to));
    }
    return problem;
}

} // namespace

TEST(ShippedLevels, GreedyPlayKeepsTheInvariants) {
    for (int level : {14, 23, 28, 43}) {
        SCOPED_TRACE("level " + std::to_string(level));
        BoardHarness h(level);
        engine::RefPtr<SysMap> record(SysMap::create(level));
        ASSERT_TRUE(record);
        h.board = MapBoard::create(record.get());
        h.board->setHost(h.view.get());
        MapBoard* b = h.board.get();
        h.scene->addChild(b);
        ASSERT_FALSE(b->isUnplayable());
        b->start();
        EXPECT_EQ(playGreedy(h, b), "");
        EXPECT_FALSE(PublicPopWin::getRequests().empty()) << "the level came to an end";
    }
}
