// The level scene drawn by the SDL renderer with the real layout and art, on the three screen
// shapes the game is played on: in play, with a combo banner, in bonus time and with the guide.
// Each frame is also written to level-<what>.png in the build folder so a person can look at it.
#include "PlatformFixture.h"
#include "app/Global.h"
#include "board/MapBoard.h"
#include "board/Random.h"
#include "level/BoardView.h"
#include "player/UserData.h"
#include "sdl/Png.h"
#include "windows/Notice.h"

using namespace platform_test;

namespace {

class LevelScreenshotTest : public PlatformTest {
  protected:
    BoardView* view = nullptr;
    void showLevel(int mapId, int w, int h, double seconds) {
        seedGameRandom(11);
        MapBoard::setDrawingEnabled(true);
        start(
            w, h,
            [this, mapId] {
                Global::setCurrMapId(mapId);
                Scene* s = BoardView::scene(mapId);
                view = Global::boardView;
                return s;
            },
            Size(640, 1136));
        platform->advance(seconds);
    }
    void save(const std::string& what) {
        capture();
        sdl::writePng(std::string(MERRYDEN_BINARY_DIR) + "/level-" + what + ".png", frameW, frameH, frame);
    }
    void TearDown() override {
        Global::boardView = nullptr;
        UserData::destroyInstance();
        PlatformTest::TearDown();
    }
};

} // namespace

// The HUD stays inside the window and clear of the board on each shape: the board's cells lie
// between the top group's lowest edge and the bottom group's highest one, and inside the window.
TEST_F(LevelScreenshotTest, InPlayOnThreeScreenShapes) {
    struct Shape {
        const char* name;
        int w, h;
    };
    const Shape shapes[] = {{"9x16", 640, 1136}, {"9x19.5", 540, 1170}, {"3x4", 720, 960}};
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        TearDown();
        SetUp();
        showLevel(8, shape.w, shape.h, 1.2);
        ASSERT_NE(view, nullptr);
        save(std::string("8-play-") + shape.name);
        MapBoard* board = view->getBoard();
        const Vec2 origin = Director::getInstance()->getVisibleOrigin();
        const Size visible = Director::getInstance()->getVisibleSize();
        auto worldBox = [](Node* n) {
            const Vec2 a = n->convertToWorldSpace(Vec2(0, 0));
            const Vec2 b =
                n->convertToWorldSpace(Vec2(n->getContentSize().width, n->getContentSize().height));
            return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
        };
        const Rect score = worldBox(ui::seekWidgetByName(view, "imgScorePanel"));
        const Rect bar = worldBox(ui::seekWidgetByName(view, "Image_9"));
        const Rect props = worldBox(ui::seekWidgetByName(view, "btDaoju1"));
        const Rect pause = worldBox(ui::seekWidgetByName(view, "btPause"));
        float left = 1e9f, right = -1e9f;
        for (int i = 0; i < 81; ++i) {
            if (!board->getGrids()[i]->isExist) continue;
            const Vec2 lo = board->getGridLayer()->convertToWorldSpace(MapGrid::positionOf(i) - Vec2(35, 35));
            const Vec2 hi = board->getGridLayer()->convertToWorldSpace(MapGrid::positionOf(i) + Vec2(35, 35));
            left = std::min(left, lo.x);
            right = std::max(right, hi.x);
            EXPECT_LE(hi.y, score.getMinY()) << "cell " << i << " under the score panel";
            EXPECT_LE(hi.y, bar.getMinY()) << "cell " << i;
            EXPECT_GE(lo.y, props.getMaxY()) << "cell " << i << " above the props bar";
            EXPECT_GE(lo.y, pause.getMaxY()) << "cell " << i;
            EXPECT_GE(lo.x, origin.x) << "cell " << i << " inside the window";
            EXPECT_LE(hi.x, origin.x + visible.width) << "cell " << i;
        }
        // The level scene alone places the board: its used cells in the middle of the window.
        EXPECT_NEAR((left + right) / 2, origin.x + visible.width / 2, 1.0f) << "the cells are centred";
        EXPECT_GE(props.getMinX(), origin.x - 1) << "props bar inside the window";
        EXPECT_LE(pause.getMaxX(), origin.x + visible.width + 1);
        EXPECT_LE(bar.getMaxY(), origin.y + visible.height + 1) << "top bar at the window's top";
        EXPECT_GE(bar.getMaxY(), origin.y + visible.height - 1);
    }
}

TEST_F(LevelScreenshotTest, ComboBannerBonusTimeAndGuide) {
    showLevel(8, 640, 1136, 1.2);
    ASSERT_NE(view, nullptr);
    view->playComboAction(6);
    platform->advance(0.3);
    save("8-combo");
    platform->advance(0.9);
    view->updateScore(Vec2(300, 500), 4000);
    view->updateScore(Vec2(100, 700), 4000);
    view->playBonusTimeAction(nullptr);
    platform->advance(0.25);
    save("8-bonus");
    view->bonusAction(nullptr, view->getBoard()->getGridLayer()->convertToWorldSpace(Vec2(280, 700)));
    platform->advance(0.05);
    save("8-bonus-shot");

    TearDown();
    SetUp();
    showLevel(1, 640, 1136, 2.5); // the target window, then the guide
    save("1-guide");
}

// A props-bar press without the gold for five, by the mouse: the notice over the bar says what is
// needed and what the player has.
TEST_F(LevelScreenshotTest, APropsBarRefusalShowsItsNotice) {
    showLevel(8, 640, 1136, 4.0);
    ASSERT_NE(view, nullptr);
    UserData* user = UserData::getInstance();
    user->subGold(user->getGold());
    user->addGold(30);
    ui::Widget* button = view->getWidgetByName("btDaoju1");
    ASSERT_NE(button, nullptr);
    const Size size = button->getContentSize();
    const Vec2 at = button->convertToWorldSpace(Vec2(size.width / 2, size.height / 2));
    platform->pushMouseButton(at, true);
    platform->pushMouseButton(at, false);
    platform->advance(0.3);
    save("8-refused");
    const Notice* notice = Notice::find(view);
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->getText().rfind("Not enough gold: ", 0), 0u) << notice->getText();
    EXPECT_EQ(user->getGold(), 30);
}
