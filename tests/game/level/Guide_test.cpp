// The new-player guide in the real level scene: the swap it allows, the steps without a swap,
// the props steps, and every guided shipped level played through its steps.
#include "LevelFixture.h"
#include "engine/DrawNode.h"
#include "engine/GLView.h"
#include "engine/ui/Widgets.h"
#include "level/NewGuild.h"
#include "level/Star.h"

#include <algorithm>
#include <cmath>
#include <functional>

using namespace leveltest;

namespace {

// Drives the level scene with drags, taps and advanced time, then checks what the guide and the
// board report. A test that plays a level opens it through openGuided and looks the guide up
// afresh with guide(), because finishing a step can take the guide out of the scene. Swap steps
// move on after their allowed swap, waiting steps after NewGuild::kWaitTime, and props steps on a
// press of their button. Tests that run several levels or screen shapes call TearDown and SetUp
// themselves between runs, so no board or player data carries over.
class GuideTest : public LevelTest {
  protected:
    // Searches the scene's direct children, so null means either no scene or no guide in it. Don't
    // keep the pointer across a step that may end the guide.
    NewGuild* guide() const {
        if (!view()) return nullptr;
        for (engine::Node* child : view()->getChildren())
            if (auto* g = dynamic_cast<NewGuild*>(child)) return g;
        return nullptr;
    }
    // Null when the scene did not open, a window stayed open or the board never ticked. Callers
    // assert on it first, since board() and guide() are of use only after that.
    BoardView* openGuided(int mapId) {
        BoardView* v = open(mapId);
        if (!v || !readCards() || !waitForPlay()) return nullptr;
        return v;
    }
};

} // namespace

TEST_F(GuideTest, LevelsAndSteps) {
    for (int id : {1, 2, 3, 4, 5, 6, 10, 11, 12, 13})
        EXPECT_TRUE(NewGuild::isExistsNewGuild(id)) << id;
    // 0 and 14 lie just outside the guided levels, 7 to 9 fill the gap between 6 and 10, and 90 is
    // far beyond them.
    for (int id : {0, 7, 8, 9, 14, 90})
        EXPECT_FALSE(NewGuild::isExistsNewGuild(id)) << id;
    // Level 3, step 1: the swap runs leftwards from cell 6; the board is told (6, left) and (5, right).
    NewGuild::Step s = NewGuild::stepData(3, 1);
    EXPECT_EQ(s.moveFrom, 6);
    EXPECT_EQ(s.moveDir, DirLeft);
}

TEST_F(GuideTest, Level1AllowsOnlyItsSwap) {
    ASSERT_NE(openGuided(1), nullptr);
    ASSERT_NE(guide(), nullptr) << "a first play of level 1 has its guide";
    // The board holds the one swap from both of its ends: cell 30 going right and its neighbour 31
    // going left are the same exchange.
    EXPECT_EQ(board()->getOnlyEnableGrid()[0], 30);
    EXPECT_EQ(board()->getOnlyEnableDir()[0], DirRight);
    EXPECT_EQ(board()->getOnlyEnableGrid()[1], 31);
    EXPECT_EQ(board()->getOnlyEnableDir()[1], DirLeft);
    // Read before the refused drags, so that a move charged for either of them would show as a
    // lower limit.
    const int limit = board()->getLimitValue();

    drag(40, DirRight); // outside the holes: swallowed by the overlay
    drag(31, DirUp);    // a hole's cell, but not the allowed swap: the board refuses it
    // Waits for rest before reading the limit, so a swap wrongly accepted would have run its
    // course by then.
    ASSERT_TRUE(settle());
    EXPECT_EQ(board()->getLimitValue(), limit);
    EXPECT_EQ(guide()->step, 1);
    EXPECT_NE(guide()->clipNode, nullptr);

    drag(30, DirRight);
    // A short advance rather than settle(): the overlay has to go soon after the swap, not only
    // once the board is at rest.
    h.advance(0.3);
    EXPECT_EQ(guide()->clipNode, nullptr) << "the swap removes the overlay";
    ASSERT_TRUE(settle());
    EXPECT_EQ(board()->getLimitValue(), limit - 1);
    ASSERT_NE(guide(), nullptr);
    EXPECT_EQ(guide()->step, 2) << "the score bar step";
    h.advance(NewGuild::kWaitTime + 0.1);
    EXPECT_EQ(guide(), nullptr) << "after its 3 s the guide has ended";
}

// Level 5 is timed: its seconds stand still while a step waits for the player's swap, run while
// the board settles after it, and run on as usual once the guide has ended.
TEST_F(GuideTest, TheClockWaitsForTheGuide) {
    ASSERT_NE(openGuided(5), nullptr);
    ASSERT_EQ(board()->getLimitType(), MapLimitTime);
    ASSERT_NE(guide(), nullptr);
    const int limit = board()->getLimitValue();
    // Ten seconds is well past kWaitTime, so this also shows that a swap step doesn't move on by
    // itself: the drag below still has step 1 to finish.
    h.advance(10);
    EXPECT_EQ(board()->getLimitValue(), limit) << "no second went while step 1 waited";

    drag(NewGuild::stepData(5, 1).moveFrom, NewGuild::stepData(5, 1).moveDir);
    ASSERT_TRUE(settle());
    ASSERT_NE(guide(), nullptr);
    ASSERT_EQ(guide()->step, 2);
    const int atStep2 = board()->getLimitValue();
    // Only an upper bound, because the seconds spent depend on how long the board takes to settle.
    EXPECT_LE(atStep2, limit) << "the settling after the swap is play time";
    h.advance(10);
    EXPECT_EQ(board()->getLimitValue(), atStep2) << "no second went while step 2 waited";

    drag(NewGuild::stepData(5, 2).moveFrom, NewGuild::stepData(5, 2).moveDir);
    ASSERT_TRUE(settle());
    ASSERT_EQ(guide(), nullptr);
    const int after = board()->getLimitValue();
    // Slightly more than three seconds, so that the third count has been taken when the limit is
    // read.
    h.advance(3.05);
    EXPECT_EQ(board()->getLimitValue(), after - 3) << "after the guide the clock runs";
}

TEST_F(GuideTest, NoGuideOnceTheLevelHasAStar) {
    // The star has to be stored before the level opens; SetUp has dropped the earlier player data,
    // so this is the only star on record.
    UserData::getInstance()->setMapStar(1, 1);
    ASSERT_NE(openGuided(1), nullptr);
    EXPECT_EQ(guide(), nullptr);
    // kNoCell in the first slot means the board isn't held to a single swap.
    EXPECT_EQ(board()->getOnlyEnableGrid()[0], MapBoard::kNoCell);
}

// Level 13's first step waits 3 s or a touch; a touch cancels the wait, which does not fire later.
TEST_F(GuideTest, Level13MovesOnAfterItsWaitOrATouch) {
    ASSERT_NE(openGuided(13), nullptr);
    ASSERT_NE(guide(), nullptr);
    EXPECT_EQ(guide()->step, 1);
    h.advance(NewGuild::kWaitTime + 0.05);
    ASSERT_NE(guide(), nullptr);
    EXPECT_EQ(guide()->step, 2) << "3 s without a touch";

    // A second run within one test: the scene, player data and level cache start anew, while the
    // harness h, a member, lives on. The framework's own TearDown then pairs with this SetUp.
    TearDown();
    SetUp();
    ASSERT_NE(openGuided(13), nullptr);
    h.advance(1.0);
    h.tap(engine::Vec2(320, 600));
    ASSERT_NE(guide(), nullptr);
    EXPECT_EQ(guide()->step, 2) << "a touch moves on at once";
    // With a 3 s wait, the touch came at about 1 s, and this goes on 2.5 s to about 3.5 s. The
    // first wait would have fired at 3 s and ended the guide, while step 2 is only 2.5 s old and
    // still waiting.
    h.advance(NewGuild::kWaitTime - 1.0 + 0.5);
    ASSERT_NE(guide(), nullptr) << "the first step's wait was cancelled";
    EXPECT_EQ(guide()->step, 2);
    h.advance(1.0);
    EXPECT_EQ(guide(), nullptr) << "the second step's own wait ended the guide";
}

TEST_F(GuideTest, Level11LetsOnlyItsPropsButtonThrough) {
    ASSERT_NE(openGuided(11), nullptr);
    ASSERT_NE(guide(), nullptr);
    // tapWidget succeeds even though the overlay swallows the press, so the evidence is the guide
    // still standing at step 1.
    ASSERT_TRUE(h.tapWidget("btDaoju2"));
    ASSERT_NE(guide(), nullptr) << "the second button is under the overlay: its press never came";
    EXPECT_EQ(guide()->step, 1);
    ASSERT_TRUE(h.tapWidget("btDaoju1"));
    EXPECT_EQ(guide(), nullptr) << "the press in the hole reached the button, which ended the guide";
}

// Every guided level played through its guide: each swap step's one allowed swap makes what its
// text says (the line, the special piece, the broken lock or ice), and the guide ends after its
// last step.
TEST_F(GuideTest, GuidedLevelsPlayTheirStepsToTheEnd) {
    // Board counts taken just before a swap, for the checks that compare before with after.
    struct Before {
        unsigned score;
        int shells, blocks, locks, lines, targets[3];
    };
    // The initialiser is positional and must follow the field order of Before; the three zeros are
    // blocks, locks and lines, which the loop fills in. A grid may have no item, hence the null
    // checks.
    auto count = [](MapBoard* b) {
        Before c{b->getScore(),
                 b->getShellCnt(),
                 0,
                 0,
                 0,
                 {b->getNeedClearCnt()[0], b->getNeedClearCnt()[1], b->getNeedClearCnt()[2]}};
        for (MapGrid* g : b->getGrids()) {
            // Adds up blockCnt instead of counting cells, so a cell going from 2 to 1 already
            // shows as a drop.
            c.blocks += g->blockCnt;
            if (g->item && g->item->itemBlock) ++c.locks;
            if (g->item && (g->item->buff == BuffLineRow || g->item->buff == BuffLineColumn)) ++c.lines;
        }
        return c;
    };
    // One row per level and step; made receives the settled board and the counts from before the
    // swap.
    struct Expect {
        int level, step;
        const char* says;
        std::function<bool(MapBoard*, const Before&)> made;
    };
    // Captures by value, because the returned check is called after powerAt's arguments are gone.
    // An empty cell fails the check instead of being dereferenced.
    auto powerAt = [](int cell, MapItemBuff power) {
        return [cell, power](MapBoard* b, const Before&) {
            return b->getGrids()[cell]->item && b->getGrids()[cell]->item->buff == power;
        };
    };
    // Cells are numbered row * 9 + column from zero: r1c5 is 1 * 9 + 5 = 14, r2c5 is 23 and r5c5
    // is 50. A swap step without a row, such as level 5's step 2, is still checked for a rising
    // score.
    const Expect expects[] = {
        {2, 1, "four in row 1 make a line piece (a column piece at r1c5)", powerAt(14, BuffLineColumn)},
        {2, 2, "the line piece is set off",
         [&](MapBoard* b, const Before& was) { return count(b).lines < was.lines; }},
        {3, 1, "an L makes a bomb, which falls to r2c5", powerAt(23, BuffRange)},
        {3, 2, "the bomb breaks more shells than a line of three",
         [&](MapBoard* b, const Before& was) { return was.shells - b->getShellCnt() > 3; }},
        {4, 1, "two lines at once: both targets go down",
         [](MapBoard* b, const Before& was) {
             return b->getNeedClearCnt()[0] < was.targets[0] && b->getNeedClearCnt()[1] < was.targets[1];
         }},
        {5, 1, "five in column 5 make a rainbow sweet, which falls to r5c5", powerAt(50, BuffColorBomb)},
        {6, 1, "the match next to the ice cracks it",
         [&](MapBoard* b, const Before& was) { return count(b).blocks < was.blocks; }},
        {10, 1, "the match beside the locks breaks them",
         [&](MapBoard* b, const Before& was) { return count(b).locks <= was.locks - 3; }},
    };
    for (int id : NewGuild::newGuildMapList()) {
        SCOPED_TRACE("level " + std::to_string(id));
        TearDown();
        SetUp();
        ASSERT_NE(openGuided(id), nullptr);
        ASSERT_TRUE(settle());
        for (int n = 1; n <= NewGuild::stepCount(id); ++n) {
            SCOPED_TRACE("step " + std::to_string(n));
            ASSERT_NE(guide(), nullptr);
            // Ties the loop to the guide's own count, so a step that was skipped or failed to end
            // is caught here.
            ASSERT_EQ(guide()->step, n);
            const NewGuild::Step s = NewGuild::stepData(id, n);
            if (s.moveDir != DirNone) {
                // Must come before the drag, since the score check and the table compare against
                // it.
                const Before before = count(board());
                drag(s.moveFrom, s.moveDir);
                ASSERT_TRUE(settle());
                EXPECT_GT(board()->getScore(), before.score) << "the allowed swap makes a match";
                for (const Expect& e : expects) {
                    if (e.level != id || e.step != n) continue;

                    EXPECT_TRUE(e.made(board(), before)) << e.says << "\n" << boardtest::kinds(board());
                }
            } else if (s.aim == NewGuild::Aim::PropsButton) {
                ASSERT_TRUE(h.tapWidget("btDaoju" + std::to_string(s.aimIndex)));
                h.advance(0.1);
            } else {
                h.advance(NewGuild::kWaitTime + 0.05);
            }
        }
        EXPECT_EQ(guide(), nullptr) << "the guide has ended";
    }
}

// A guide works on the level scene it is given, or else the one it is added to: it reads no
// global to find the board, so its hand stands on the step's cell.
TEST_F(GuideTest, AGuidePointsIntoItsOwnLevelScene) {
    // Covers both ways a guide gets its scene: passed to create, or found from the parent at
    // addChild.
    for (bool given : {true, false}) {
        SCOPED_TRACE(given ? "given the scene" : "added to the scene");
        TearDown();
        SetUp();
        ASSERT_NE(openGuided(4), nullptr);
        ASSERT_NE(guide(), nullptr);
        // Takes out the guide the scene made for itself, so that only the fresh one is measured.
        guide()->removeFromParent();
        // Both pointers are taken now because view() and board() read Global::boardView, which is
        // null from the next step until the guide has been added.
        BoardView* scene = view();
        MapBoard* b = board();
        Global::boardView = nullptr;
        NewGuild* fresh = NewGuild::create(4, given ? scene : nullptr);
        ASSERT_NE(fresh, nullptr);
        scene->addChild(fresh, 99);
        // Restored only after addChild, so a guide that looked at the global while being created
        // or added would find nothing there.
        Global::boardView = scene;
        const engine::Vec2 cell =
            b->getGridByPos(32)->getParent()->convertToWorldSpace(MapGrid::positionOf(32));
        const engine::Vec2 hand = fresh->convertToWorldSpace(fresh->tipSprite->getPosition());
        // The hand sprite's position is 35 right of and 35 below the cell's centre, which puts its
        // fingertip on the cell.
        EXPECT_NEAR(hand.x, cell.x + 35, 1);
        EXPECT_NEAR(hand.y, cell.y - 35, 1);
    }
}

// Level 1's score step points at the first star: the goal of the level.
TEST_F(GuideTest, Level1PointsAtTheFirstStar) {
    ASSERT_NE(openGuided(1), nullptr);
    drag(30, DirRight);
    ASSERT_TRUE(settle());
    ASSERT_NE(guide(), nullptr);
    ASSERT_EQ(guide()->step, 2);
    Star* star = view()->star1;
    ASSERT_NE(star, nullptr);
    const engine::Vec2 at = star->getParent()->convertToWorldSpace(star->getPosition());
    // Takes the hand's offset of 35 right and 35 down off again, leaving the point the finger
    // touches.
    const engine::Vec2 tip =
        guide()->convertToWorldSpace(guide()->tipSprite->getPosition()) - engine::Vec2(35, -35);
    EXPECT_NEAR(tip.x, at.x, 1) << "the fingertip is under the first star";
    EXPECT_LT(tip.y, at.y);
}

// On every screen shape the fox's bubble sits whole inside the visible area, and a props step's
// hole frames its button where the shrunk bottom bar really puts it (a press in the middle of the
// button reaches it). Each level is opened on the shape, then the shape changes while the step shows.
TEST_F(GuideTest, BubbleAndPropsHoleFollowEveryScreenShape) {
    struct Shape {
        const char* name;
        float width, height;
    };
    const Shape shapes[] = {
        {"540x960", 540, 960}, {"768x1024", 768, 1024}, {"390x844", 390, 844}, {"1280x720", 1280, 720}};
    // Converts two opposite corners and sorts them, so scaling by the parents is included. Two
    // corners are enough as long as the node isn't rotated.
    auto worldBox = [](engine::Node* n, const engine::Rect& local) {
        const engine::Vec2 a = n->convertToWorldSpace(local.origin);
        const engine::Vec2 b =
            n->convertToWorldSpace(local.origin + engine::Vec2(local.size.width, local.size.height));
        return engine::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
    };
    for (int id : {1, 2, 3, 11, 12, 13}) {
        for (const Shape& shape : shapes) {
            SCOPED_TRACE("level " + std::to_string(id) + " on " + shape.name);
            TearDown();
            SetUp();
            engine::Director::getInstance()->getOpenGLView()->setFrameSize(shape.width, shape.height);
            h.step();
            ASSERT_NE(openGuided(id), nullptr);
            ASSERT_NE(guide(), nullptr);
            // The first pass checks the layout as opened, the second after a change of shape
            // during the step.
            for (bool reshaped : {false, true}) {
                if (reshaped) { // from the design shape to this one while the step shows
                    // Setting the size already in force would change nothing, so the frame goes
                    // through 640x1136 first, with a step after each change for the layout to
                    // follow.
                    engine::Director::getInstance()->getOpenGLView()->setFrameSize(640, 1136);
                    h.step();
                    engine::Director::getInstance()->getOpenGLView()->setFrameSize(shape.width, shape.height);
                    h.step();
                }
                engine::Director* d = engine::Director::getInstance();
                const engine::Rect v(d->getVisibleOrigin(), d->getVisibleSize());
                engine::Node* talk = guide()->talkNode;
                ASSERT_NE(talk, nullptr);
                // Without this, a bubble with no parts would pass the loop below unchecked.
                ASSERT_FALSE(talk->getChildren().empty());
                for (engine::Node* part : talk->getChildren()) {
                    const engine::Rect r =
                        worldBox(part, engine::Rect(engine::Vec2::ZERO, part->getContentSize()));
                    EXPECT_GE(r.getMinX(), v.getMinX() - 0.5f) << "the bubble's left edge";
                    EXPECT_LE(r.getMaxX(), v.getMaxX() + 0.5f) << "the bubble's right edge";
                    EXPECT_GE(r.getMinY(), v.getMinY() - 0.5f) << "the bubble's bottom";
                    EXPECT_LE(r.getMaxY(), v.getMaxY() + 0.5f) << "the bubble's top";
                }
                const NewGuild::Step s = NewGuild::stepData(id, 1);
                // Steps that don't aim at a props button have no button hole to measure, so only
                // their bubble is checked.
                if (s.aim != NewGuild::Aim::PropsButton) continue;
                engine::ui::Widget* button = view()->getWidgetByName("btDaoju" + std::to_string(s.aimIndex));
                ASSERT_NE(button, nullptr);
                const engine::Rect b =
                    worldBox(button, engine::Rect(engine::Vec2::ZERO, button->getContentSize()));
                ASSERT_EQ(guide()->stencil->getPolygons().size(), 1u);
                // Starts inside out, so the first corner replaces all four limits.
                float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
                for (const engine::Vec2& p : guide()->stencil->getPolygons()[0]) {
                    const engine::Vec2 w = guide()->stencil->convertToWorldSpace(p);
                    x0 = std::min(x0, w.x), y0 = std::min(y0, w.y), x1 = std::max(x1, w.x),
                    y1 = std::max(y1, w.y);
                }
                EXPECT_NEAR((x0 + x1) / 2, b.getMidX(), 2) << "the hole is across the button";
                EXPECT_NEAR((y0 + y1) / 2, b.getMidY(), 2) << "the hole is over the button";
                // Together with the next check this bounds the hole's width: for a button 100
                // wide, between 60 and 101.
                EXPECT_LE(x1 - x0, b.size.width + 1) << "the hole no wider than the button";
                EXPECT_GE(x1 - x0, b.size.width * 0.6f) << "the hole frames the button";
            }
            // Pressed once, after both passes, because the press ends the guide; it therefore
            // tests the hole where the reshaped layout left it.
            const NewGuild::Step s = NewGuild::stepData(id, 1);
            if (s.aim == NewGuild::Aim::PropsButton) {
                ASSERT_TRUE(h.tapWidget("btDaoju" + std::to_string(s.aimIndex)));
                EXPECT_EQ(guide(), nullptr) << "the press in the hole reached the button";
            }
        }
    }
}
