// Goals, limits, stars, gold and the end of a level: the bonus sequence, the windows asked for,
// countdown pieces, colour changers and the seconds limit.
#include "../../support/BoardAccess.h"
#include "BoardTestUtil.h"

#include "engine/Texture2D.h"

using namespace boardtest;

namespace {

// Two full bottom rows without a line and with a move (1 1 _ 1 on the bottom row), no special
// pieces.
Level plainRows() {
    // The bottom row's move is to swap cells 74 and 75, which turns 1 1 2 1 into 1 1 1 2.
    return picture({{7, "3 4 5 6 1 2 3 4 5"}, {8, "1 1 2 1 3 4 5 6 3"}});
}

// Two full bottom rows without a line; the line pieces at 79 and 80 keep a move on the board.
Level twoRows() {
    Level level;
    // All nine rows must exist before rows 7 and 8 are assigned by index below.
    level.rows = std::vector<std::string>(9, "_ _ _ _ _ _ _ _ _");
    level.rows[7] = "3 4 5 6 1 2 3 4 5";
    level.rows[8] = "1 2 1 3 4 5 6 5+1 6+1";
    return level;
}

// The recorded window requests, in order. Tests that loop over cases compare the whole list, so
// each new harness has to start with it empty.
const std::vector<std::string>& windows() {
    return PublicPopWin::getRequests();
}

} // namespace

TEST(Goals, WhenEachGoalIsReached) {
    struct Case {
        const char* name;
        int targetType;
        // Runs on the built board just before the checks. No time is advanced in between, so the
        // goal is judged on exactly the state set here.
        std::function<void(MapBoard*)> prepare;
        bool done;
    };
    // Type 1 has two ways to succeed: the full 500 points, or one star (100 points) once the limit
    // is 0. That is why 100 passes and 99 fails with no moves left, while 499 with moves in hand
    // is merely unfinished.
    const Case cases[] = {
        {"score reached", 1, [](MapBoard* b) { BoardAccess::score(b) = 500; }, true},
        {"score short of it", 1, [](MapBoard* b) { BoardAccess::score(b) = 499; }, false},
        {"no moves left, one star reached", 1,
         [](MapBoard* b) { BoardAccess::score(b) = 100, BoardAccess::limitValue(b) = 0; }, true},
        {"no moves left, below one star", 1,
         [](MapBoard* b) { BoardAccess::score(b) = 99, BoardAccess::limitValue(b) = 0; }, false},
        {"shells all gone", 2, [](MapBoard* b) { b->getGrids()[72]->shellCnt = 0; }, true},
        {"a shell left", 2, [](MapBoard*) {}, false},
        {"all three counts down", 3,
         [](MapBoard* b) {
             BoardAccess::needClearCnt(b)[0] = BoardAccess::needClearCnt(b)[1] =
                 BoardAccess::needClearCnt(b)[2] = 0;
         },
         true},
        {"one count left", 3,
         [](MapBoard* b) {
             // Two counts at zero are not enough for type 3; a single piece still wanted in the
             // last count holds the goal back.
             BoardAccess::needClearCnt(b)[0] = BoardAccess::needClearCnt(b)[1] = 0,
             BoardAccess::needClearCnt(b)[2] = 1;
         },
         false},
        {"both drop-out counts down", 4,
         [](MapBoard* b) {
             // Type 4 looks at the first two counts only, so the 9 left in the third must not
             // matter.
             BoardAccess::needClearCnt(b)[0] = BoardAccess::needClearCnt(b)[1] = 0,
             BoardAccess::needClearCnt(b)[2] = 9;
         },
         true},
        {"the first drop-out count left", 4,
         [](MapBoard* b) {
             BoardAccess::needClearCnt(b)[0] = 1,
             BoardAccess::needClearCnt(b)[1] = BoardAccess::needClearCnt(b)[2] = 0;
         },
         false},
        {"the second drop-out count left", 4,
         [](MapBoard* b) {
             // Together with the row above, this shows that either of the first two counts blocks
             // a type 4 goal on its own.
             BoardAccess::needClearCnt(b)[0] = BoardAccess::needClearCnt(b)[2] = 0,
             BoardAccess::needClearCnt(b)[1] = 1;
         },
         false},
        {"all walkers home", 5, [](MapBoard* b) { BoardAccess::targetValue(b) = 0; }, true},
        {"a walker to go", 5, [](MapBoard* b) { BoardAccess::targetValue(b) = 1; }, false},
        {"an unknown goal is never reached", 9, [](MapBoard* b) { BoardAccess::score(b) = 1u << 30; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoardHarness h;
        Level level = twoRows();
        // The shell on cell 72 is there in every case. Only the type 2 rows depend on it, and
        // "shells all gone" removes it by zeroing its count.
        level.rows[8] = "1s 2 1 3 4 5 6 5+1 6+1";
        level.targetType = c.targetType;
        // This is the score the type 1 rows are measured against. The type 5 rows overwrite the
        // board's own target value in prepare.
        level.targetValue = 500;
        level.targetValue2 = 10001;
        level.targetValue3 = 20001;
        MapBoard* b = h.build(level, false);
        c.prepare(b);
        EXPECT_EQ(b->isTargetDone(), c.done);
        // A reached goal takes precedence over an empty limit: 100 points with 0 moves is done, 99
        // with 0 moves is failed, and 499 with moves left is still playing.
        EXPECT_EQ(b->getGameStatus(), c.done                    ? GameStatusDone
                                      : b->getLimitValue() == 0 ? GameStatusFailed
                                                                : GameStatusPlaying);
    }
}

TEST(Goals, StarsAndGold) {
    // On levels 1 and 2 the gold is 10 plus 10 per star. The later levels pay more for the same
    // stars: level 30 gives 70 instead of 30 for two, level 100 gives 130 instead of 40 for three.
    const struct {
        unsigned score;
        int mapId, stars, gold;
    } cases[] = {
        // Just below and exactly on each threshold (100, 200, 300).
        {99, 1, 0, 10},  {100, 1, 1, 20},  {199, 1, 1, 20},    {200, 1, 2, 30},  {299, 1, 2, 30},
        {300, 1, 3, 40}, {250, 30, 2, 70}, {300, 100, 3, 130}, {5000, 2, 3, 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("score " + std::to_string(c.score) + " level " + std::to_string(c.mapId));
        BoardHarness h;
        MapBoard* b = h.build(twoRows(), false, c.mapId);
        BoardAccess::score(b) = c.score;
        EXPECT_EQ(b->getStar(), c.stars);
        EXPECT_EQ(b->getAwardGold(), c.gold);
    }
}

TEST(LevelEnd, ScoreGoalOutcomes) {
    struct Case {
        const char* name;
        unsigned score;
        int limitValue;
        // The complete list expected, so a second window fails the case just as a missing one
        // does.
        std::vector<std::string> windows;
        int stars; // recorded in the player record
    };
    // With the star thresholds at 100, 200 and 300, 500 points record three stars and 150 record
    // one. The middle row is a victory although the target of 500 was missed; 50 points earn no
    // star and lose.
    const Case cases[] = {
        {"target reached with no move left", 500, 0, {"victory"}, 3},
        {"out of moves between one star and the target", 150, 0, {"victory"}, 1},
        {"out of moves below one star", 50, 0, {"failed:1"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoardHarness h;
        Level level = plainRows();
        level.targetValue = 500;
        MapBoard* b = h.build(level);
        // The board comes to rest first, so that the score and limit written next are what the
        // following chain end judges.
        ASSERT_TRUE(h.settle());
        BoardAccess::score(b) = c.score;
        BoardAccess::limitValue(b) = c.limitValue;
        // Restarts the count of resting ticks. A board already at rest would otherwise not reach
        // another chain end, and the new score would go unnoticed.
        b->resetNochangeCnt();
        ASSERT_TRUE(h.settle());
        EXPECT_EQ(windows(), c.windows);
        EXPECT_TRUE(b->isGameOver());
        EXPECT_EQ(UserData::getInstance()->getMapStar(1), c.stars);
        // A swap attempt after the end must neither take the operation lock nor leave a cell
        // selected.
        h.drag(72, DirRight);
        EXPECT_EQ(b->getOpLockCnt(), 0) << "touches are refused";
        EXPECT_EQ(b->getSelectedCell(), -1);
    }
}

TEST(LevelEnd, BonusTurnsEachMoveLeftIntoAnExplodingLinePiece) {
    BoardHarness h(21);
    RecordingView* view = h.attachView();
    // Animation callbacks now queue in pending until runNext is called, which lets the test stop
    // between the banner, each shot and its landing.
    view->defer = true;
    Level level = plainRows();
    level.targetValue = 500;
    MapBoard* b = h.build(level);
    ASSERT_TRUE(h.settle());
    BoardAccess::score(b) = 500;
    // Three moves left over at a reached target give exactly three bonus shots.
    BoardAccess::limitValue(b) = 3;
    b->resetNochangeCnt();
    h.advance(0.15);
    ASSERT_EQ(view->pending.size(), 1u) << "the bonus-time banner";
    h.advance(1);
    EXPECT_EQ(view->pending.size(), 1u) << "chain ends wait for the banner";
    const unsigned before = b->getScore();
    std::vector<int> powers;
    view->runNext();
    // Running the banner's callback launches the first shot. From then on each landing arms a
    // piece and launches the next shot, so one callback is pending at the top of every pass. The
    // move is paid at launch: before shot 0 lands the limit already reads 2.
    for (int shot = 0; shot < 3; ++shot) {
        SCOPED_TRACE("shot " + std::to_string(shot));
        ASSERT_EQ(view->pending.size(), 1u);
        EXPECT_EQ(b->getLimitValue(), 2 - shot) << "each shot costs one move";
        const engine::Vec2 local = b->getGridLayer()->convertToNodeSpace(view->shots.back());
        // Turns the shot's target back into a cell index: cells are 70 wide and rows count down
        // from y 1136. A point at x 35, y 541 gives row 595 / 70 = 8 and column 0, which is cell
        // 72.
        const int cell = int((1136 - local.y) / 70) * 9 + int(local.x / 70);
        view->runNext();
        ASSERT_NE(b->getGrids()[cell]->item, nullptr);
        powers.push_back(b->getGrids()[cell]->item->buff);
        // Landing only arms the piece. It stays on the board until the chain ends that follow the
        // last shot.
        EXPECT_TRUE(b->getGrids()[cell]->item->active);
    }
    EXPECT_EQ(powers, (std::vector<int>{BuffLineColumn, BuffLineRow, BuffLineColumn}));
    EXPECT_EQ(b->getBonusStep(), 3);
    EXPECT_GE(b->getScore(), before + 3 * 2000);
    // The result window has to wait until the armed pieces have exploded, so none is requested
    // yet.
    EXPECT_TRUE(windows().empty());
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(windows(), std::vector<std::string>{"victory"});
    for (const MapGrid* g : b->getGrids())
        EXPECT_FALSE(g->item && g->item->active) << "every armed piece exploded first, cell " << g->index;
    EXPECT_EQ(UserData::getInstance()->getMapStar(1), 3);
}

TEST(LevelEnd, AReachedGoalWithoutAStarFailsWithTypeTwo) {
    BoardHarness h;
    Level level = twoRows();
    level.targetType = 2; // no shells: the goal is reached at the first chain end
    // Star thresholds far out of reach of the bonus score: the goal counts as reached, yet getStar
    // stays at 0, which leads to the failed window instead of victory.
    level.stars[0] = 1000000;
    level.stars[1] = 2000000;
    level.stars[2] = 3000000;
    MapBoard* b = h.build(level);
    ASSERT_TRUE(h.settle());
    b->resetNochangeCnt();
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(windows(), std::vector<std::string>{"failed:2"});
    EXPECT_EQ(b->getLimitValue(), 0) << "the bonus used up the moves";
    // Forces one more chain end on the finished level.
    b->resetNochangeCnt();
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(windows().size(), 1u) << "a later rest opens no second window";
}

TEST(LevelEnd, CountdownPieceLosesTheLevelWhenItRunsOut) {
    BoardHarness h(1, true);
    Level level = twoRows();
    level.rows[6] = "_ _ _ _ 2+9 _ _ _ _";
    MapBoard* b = h.build(level);
    ASSERT_TRUE(h.settle());
    MapItem* piece = b->getGrids()[58]->item;
    // Reads the texture name of the piece's first child sprite, which shows the countdown. Without
    // such a child it returns an empty text, so the searches below fail instead of crashing.
    auto badge = [piece]() -> std::string {
        if (!piece->sprite || piece->sprite->getChildrenCount() == 0) return "";
        auto* s = dynamic_cast<engine::Sprite*>(piece->sprite->getChildren().front());
        return s && s->getTexture() ? s->getTexture()->getKey() : "";
    };
    const int expected[] = {5, 4, 3, 2, 1};
    for (int turn = 0; turn < 5; ++turn) {
        SCOPED_TRACE("turn " + std::to_string(turn));
        // Plays one turn without a swap: the clear count is set by hand and the end-of-chain step
        // is called directly, so no ticks are needed.
        BoardAccess::clearCnt(b) = 1;
        b->onAllActionFinished();
        EXPECT_EQ(piece->dieTimeCnt, expected[turn]);
        EXPECT_NE(badge().find("buff_dietime_" + std::to_string(expected[turn]) + ".png"), std::string::npos)
            << badge();
        EXPECT_TRUE(windows().empty());
    }
    // The sixth turn takes the count from 1 to 0. The window is requested within the same call,
    // although the level still has moves left.
    BoardAccess::clearCnt(b) = 1;
    b->onAllActionFinished();
    EXPECT_EQ(piece->dieTimeCnt, 0);
    EXPECT_NE(badge().find("buff_dietime_0.png"), std::string::npos) << badge();
    EXPECT_EQ(windows(), std::vector<std::string>{"failed:1"});
}

TEST(LevelEnd, ColourChangersNeverLandBetweenTwoOfTheirNewKind) {
    struct Case {
        // The changer is on cell 76 between two pieces of one kind. Taking that kind would make a
        // line of three, so with two kinds in play only the other one is allowed.
        const char* row8;
        int becomes;
    } cases[] = {{"_ _ _ 1 3+12 1 _ _ _", 2}, {"_ _ _ 2 3+12 2 _ _ _", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row8);
        BoardHarness h;
        Level level = twoRows();
        // Weights are indexed by kind minus one, so entries 2 to 4 belong to kinds 3 to 5.
        level.weights[2] = level.weights[3] = level.weights[4] = 0; // kinds 1 and 2 only
        // A row of holes cuts the bottom row off from the pieces above, so the changer's
        // neighbours stay as they are.
        level.rows[7] = ". . . . . . . . .";
        level.rows[8] = c.row8;
        level.rows[6] = "_ _ _ _ _ _ _ 5+1 6+1";
        MapBoard* b = h.build(level, false);
        // After the first turn the piece already has the one allowed kind; the further turns check
        // that it does not switch away from it.
        for (int turn = 0; turn < 6; ++turn) {
            BoardAccess::clearCnt(b) = 1;
            b->onAllActionFinished();
            EXPECT_EQ(b->getGrids()[76]->item->itemId, c.becomes);
        }
    }
}

TEST(LevelEnd, TheSecondsLimitEndsTheLevelAtTheNextRest) {
    BoardHarness h;
    Level level = twoRows();
    level.limitType = MapLimitTime;
    level.limitValue = 3;
    MapBoard* b = h.build(level);
    h.advance(1.0);
    EXPECT_EQ(b->getLimitValue(), 2);
    // The two seconds that pass while the loop is paused must not be taken off the limit.
    b->pauseLoop(); // a window is open
    h.advance(2.0);
    EXPECT_EQ(b->getLimitValue(), 2);
    b->resumeLoop();
    h.advance(1.0);
    EXPECT_EQ(b->getLimitValue(), 1);
    h.advance(1.0);
    EXPECT_EQ(b->getLimitValue(), 0);
    EXPECT_TRUE(windows().empty()) << "the player was idle: nothing has ended yet";
    // Reaching 0 does not end the level by itself. These 0.15 s are three ticks, enough for the
    // resting ticks that bring the next chain end, where the limit is judged.
    h.advance(0.15);
    EXPECT_EQ(windows(), std::vector<std::string>{"failed:1"});
}

TEST(LevelEnd, AddLimitPiecesAndTheirRefusalAfterTheEnd) {
    BoardHarness h;
    Level level = twoRows();
    level.rows[6] = "_ _ _ _ 2+7 3+8 _ _ _";
    MapBoard* b = h.build(level, false);
    // Clearing the pieces on cells 58 and 59 directly adds 15 moves between them to the 20 the
    // level starts with.
    b->getGrids()[58]->clear(0);
    b->getGrids()[59]->clear(0);
    h.advance(0.2);
    EXPECT_EQ(b->getLimitValue(), 20 + 5 + 10);
    // Once the game is over, further additions are ignored, so the limit stays at 35 instead of
    // going to 40.
    BoardAccess::gameOver(b) = true;
    b->addLimitValueAndUpdate(5);
    EXPECT_EQ(b->getLimitValue(), 35);
}
