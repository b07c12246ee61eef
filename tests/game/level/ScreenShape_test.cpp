// The level scene when the screen changes shape in play (F11, leaving full screen, a resized
// window, a phone turned): the HUD groups go to the edges of the new visible area, the board is
// fitted between them, an open window is fitted again, and nothing on the board changes, not even
// a swap that is still falling.
#include <algorithm>
#include <string>

#include "LevelFixture.h"
#include "board/BoardState.h"
#include "engine/EventDispatcher.h"
#include "engine/Events.h"
#include "engine/GLView.h"
#include "engine/ui/Widgets.h"
#include "level/BoardCursor.h"

using namespace leveltest;
using boardtest::Level;

namespace {

constexpr int kLevel = 911;

// The shapes a player goes through, each from the one before: the default window, turned to
// landscape, full screen on a 16:9 monitor, a tall phone, and back to the start.
struct Shape {
    const char* name;
    float width, height; // frame pixels
};
const Shape kShapes[] = {
    {"540x960", 540, 960}, {"960x540", 960, 540},       {"1920x1080", 1920, 1080},
    {"390x844", 390, 844}, {"540x960 again", 540, 960},
};

// Random pieces on every cell, more moves than the test makes.
Level plainLevel() {
    Level level;
    level.rows = std::vector<std::string>(9, "? ? ? ? ? ? ? ? ?");
    level.rows[0] = "?F ?F ?F ?F ?F ?F ?F ?F ?F";
    level.stars[0] = 100;
    level.stars[1] = 200;
    level.stars[2] = 400;
    level.limitValue = 30;
    return level;
}

engine::Rect worldRect(engine::Node* node, const engine::Rect& local) {
    const engine::Vec2 a = node->convertToWorldSpace(local.origin);
    const engine::Vec2 b =
        node->convertToWorldSpace(local.origin + engine::Vec2(local.size.width, local.size.height));
    return engine::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}
engine::Rect worldRect(engine::Node* node) {
    return worldRect(node, engine::Rect(engine::Vec2::ZERO, node->getContentSize()));
}

std::string describe(const engine::Rect& r) {
    return "(" + std::to_string(r.getMinX()) + ", " + std::to_string(r.getMinY()) + ") - (" +
           std::to_string(r.getMaxX()) + ", " + std::to_string(r.getMaxY()) + ")";
}

class LevelShapeTest : public LevelTest {
  protected:
    void setShape(const Shape& s) {
        engine::Director::getInstance()->getOpenGLView()->setFrameSize(s.width, s.height);
        h.step(); // the frame that notices the new shape
    }
    engine::Rect visible() const {
        engine::Director* d = engine::Director::getInstance();
        return engine::Rect(d->getVisibleOrigin(), d->getVisibleSize());
    }
    engine::ui::Widget* widget(const char* name) const { return view()->getWidgetByName(name); }
    // The board's cells as they are drawn.
    engine::Rect cells() const {
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (int i = 0; i < MapBoard::kGridCount; ++i) {
            if (!board()->getGridByPos(i)->isExist) continue;
            const float half = MapGrid::kSize / 2;
            for (const engine::Vec2& c : {engine::Vec2(-half, -half), engine::Vec2(half, half)}) {
                const engine::Vec2 p =
                    board()->getGridLayer()->convertToWorldSpace(MapGrid::positionOf(i) + c);
                x0 = std::min(x0, p.x);
                y0 = std::min(y0, p.y);
                x1 = std::max(x1, p.x);
                y1 = std::max(y1, p.y);
            }
        }
        return engine::Rect(x0, y0, x1 - x0, y1 - y0);
    }
    std::string boardState() const { return BoardState::toJson(*board(), 0, {}).dump(); }

    // The HUD inside the visible area with each group at its edge, and the board inside it and
    // centred between the bars (across, and up and down in the room the bars leave).
    void expectLaidOutFor(const engine::Rect& v) {
        const engine::Rect top = worldRect(widget("Image_9")), bottom = worldRect(widget("ImgDown"));
        const engine::Rect score = worldRect(widget("imgScorePanel")), pause = worldRect(widget("btPause"));
        const engine::Rect props = worldRect(widget("btDaoju1"));
        EXPECT_NEAR(top.getMaxY(), v.getMaxY(), 0.5f) << "the top bar at the top edge " << describe(top);
        EXPECT_NEAR(bottom.getMinY(), v.getMinY(), 0.5f)
            << "the bottom bar at the bottom edge " << describe(bottom);
        for (const engine::Rect& r : {top, bottom, pause, props, score}) {
            EXPECT_GE(r.getMinX(), v.getMinX() - 0.5f) << describe(r);
            EXPECT_LE(r.getMaxX(), v.getMaxX() + 0.5f) << describe(r);
            EXPECT_GE(r.getMinY(), v.getMinY() - 0.5f) << describe(r);
            EXPECT_LE(r.getMaxY(), v.getMaxY() + 0.5f) << describe(r);
        }
        const engine::Rect board = cells();
        const float roomTop = std::min(top.getMinY(), score.getMinY());
        const float roomBottom = std::max({bottom.getMaxY(), props.getMaxY(), pause.getMaxY()});
        EXPECT_LE(board.getMaxY(), roomTop) << "the board under the top bar " << describe(board);
        EXPECT_GE(board.getMinY(), roomBottom) << "the board over the bottom bar " << describe(board);
        EXPECT_GE(board.getMinX(), v.getMinX());
        EXPECT_LE(board.getMaxX(), v.getMaxX());
        EXPECT_NEAR(board.getMidX(), v.getMidX(), 0.5f) << "centred across";
        EXPECT_NEAR(board.getMidY(), (roomTop + roomBottom) / 2, 0.5f) << "centred between the bars";
    }
};

} // namespace

// Failed before: the HUD kept the old shape's places, cut off or some 120 points from the edges.
TEST_F(LevelShapeTest, EachShapeLaysTheHudAndTheBoardOutAgainAndLeavesPlayAlone) {
    writeLevel(kLevel, plainLevel());
    ASSERT_NE(open(kLevel), nullptr);
    ASSERT_TRUE(waitForPlay());
    ASSERT_TRUE(settle());
    setShape(kShapes[0]);
    h.tap(centre(40)); // a piece picked up stays picked up
    ASSERT_EQ(board()->getSelectedCell(), 40);
    // The keys' cursor shows over its cell wherever the board goes.
    engine::Director::getInstance()->getEventDispatcher()->keyPressed(engine::KeyCode::KEY_RIGHT_ARROW);
    h.step();
    ASSERT_GE(view()->getCursorCell(), 0);
    BoardCursor* cursor = nullptr;
    for (engine::Node* child : view()->getChildren())
        if (auto* c = dynamic_cast<BoardCursor*>(child)) cursor = c;
    ASSERT_NE(cursor, nullptr);
    const engine::Rect firstTop = worldRect(widget("Image_9")), firstBoard = cells();
    for (bool windowOpen : {false, true}) {
        if (windowOpen) {
            PublicPopWin::showSettingWin(WOT_BOARD);
            h.advance(1.0);
            ASSERT_NE(PublicPopWin::openWin, nullptr);
        }
        const std::string state = boardState(); // an open window holds the board's loop
        for (const Shape& shape : kShapes) {
            SCOPED_TRACE(std::string(shape.name) + (windowOpen ? " with the settings window open" : ""));
            setShape(shape);
            const engine::Rect v = visible();
            expectLaidOutFor(v);
            EXPECT_EQ(board()->getSelectedCell(), 40);
            const engine::Vec2 cursorAt = cursor->getParent()->convertToWorldSpace(cursor->getPosition());
            EXPECT_NEAR(cursorAt.x, centre(view()->getCursorCell()).x, 0.5f);
            EXPECT_NEAR(cursorAt.y, centre(view()->getCursorCell()).y, 0.5f);
            if (windowOpen) {
                auto* window = dynamic_cast<BaseUI*>(PublicPopWin::openWin);
                ASSERT_NE(window, nullptr);
                const engine::Rect whole = worldRect(window->getPanel(), window->getPanelExtent());
                EXPECT_GE(whole.getMinX(), v.getMinX() - 0.5f) << describe(whole);
                EXPECT_LE(whole.getMaxX(), v.getMaxX() + 0.5f) << describe(whole);
                EXPECT_GE(whole.getMinY(), v.getMinY() - 0.5f) << describe(whole);
                EXPECT_LE(whole.getMaxY(), v.getMaxY() + 0.5f) << describe(whole);
                EXPECT_NEAR(worldRect(window->getPanel()).getMidX(), v.getMidX(), 0.5f);
            }
            // The state the replays compare, without the clock: the same cells, pieces and counts.
            EXPECT_EQ(boardState(), state) << "the board changed with the shape";
        }
        // Back on the first shape, everything is where it was.
        EXPECT_NEAR(worldRect(widget("Image_9")).getMinY(), firstTop.getMinY(), 0.01f);
        EXPECT_NEAR(cells().getMinX(), firstBoard.getMinX(), 0.01f);
        EXPECT_NEAR(cells().getMinY(), firstBoard.getMinY(), 0.01f);
        EXPECT_NEAR(cells().size.width, firstBoard.size.width, 0.01f);
    }
}

// A swap whose pieces are still moving, clearing and falling when the shape changes ends as it
// would have on one shape: the same board, score and moves, frame for frame.
TEST_F(LevelShapeTest, ASwapInFlightEndsAsItWouldHaveWithoutTheNewShapes) {
    Level level = plainLevel();
    level.rows[7] = "? ? 1 ? ? ? ? ? ?";
    level.rows[8] = "1 1 2 ? ? ? ? ? ?";
    auto playOneSwap = [this, &level](bool reshape) {
        writeLevel(kLevel, level);
        EXPECT_NE(open(kLevel), nullptr);
        EXPECT_TRUE(waitForPlay());
        EXPECT_TRUE(settle());
        std::vector<std::string> states;
        drag(74, DirUp); // 1 1 1 on the last row
        EXPECT_FALSE(board()->isAtRest()) << "no swap was made";
        for (int frame = 0; frame < 120; ++frame) {
            if (reshape && frame % 20 == 0) {
                const Shape& s = kShapes[size_t(frame / 20) % std::size(kShapes)];
                engine::Director::getInstance()->getOpenGLView()->setFrameSize(s.width, s.height);
            }
            h.step();
            states.push_back(boardState());
        }
        return states;
    };
    const std::vector<std::string> still = playOneSwap(false);
    TearDown();
    SetUp();
    const std::vector<std::string> reshaped = playOneSwap(true);
    ASSERT_EQ(still.size(), reshaped.size());
    for (size_t i = 0; i < still.size(); ++i)
        ASSERT_EQ(still[i], reshaped[i]) << "the boards part at frame " << i << " after the swap";
}
