// Every pop-up window drawn by the SDL renderer with the real art and layouts, over the screen it
// opens on, after its slide-in. Each frame is also written to window-<layout>.png in the build
// folder (tools/art/windows_sheet.py lays them out as docs/windows.png).
#include <functional>

#include "../support/BoardAccess.h"
#include "PlatformFixture.h"
#include "app/Global.h"
#include "board/MapBoard.h"
#include "data/SysMap.h"
#include "player/UserData.h"
#include "sdl/Png.h"
#include "windows/AboutPopWin.h"
#include "windows/ConfirmPopWin_1.h"
#include "windows/ConfirmPopWin_2.h"
#include "windows/FailedPopWin.h"
#include "windows/HelpPopWin.h"
#include "windows/PopFreePackage.h"
#include "windows/PopStoreWin.h"
#include "windows/SettingPopWin.h"
#include "windows/StartGamePopWin.h"
#include "windows/TargetPopWin.h"
#include "windows/VictoryPopWin.h"

using namespace platform_test;

namespace {

// Opens each window listed in kShots over a map picture or a real board, lets it settle, captures
// the frame and saves it as a picture. show() sets the current level and the player's record
// first, then builds background, board and window inside the scene callback, in that order,
// because some windows take their figures from the board. The test then checks where the panel
// lies and compares its middle pixel with the window shown and hidden. A table row supplies the
// level, the factory, the waiting time and the name used for both test and picture.
struct Shot {
    const char* file; // window-<file>.png
    int level;
    bool overBoard; // the level scene's background, else the map's
    // Called while the scene is being built, after any board exists; a null result fails the test.
    std::function<BaseUI*(int level)> make;
    float settle = 1.0f;         // seconds before the capture
    const char* press = nullptr; // a button the mouse presses after the settle, then the capture
};

// The board's score as a won level's result.
LevelResult wonResult() {
    // The board is used without a null check, so only rows with overBoard set may call this.
    // show() fixes the score before the window is made, so the result carries 23456.
    const MapBoard* board = MapBoard::getInstance();
    return {board->getMapId(), int(board->getScore()), board->getStar(), board->getAwardGold(), true};
}

// GoogleTest finds this through the argument's namespace, so it has to stay beside Shot; it makes
// a failure name the window and level.
void PrintTo(const Shot& shot, std::ostream* os) {
    *os << shot.file << " (level " << shot.level << ")";
}

// Rows fill the fields by position, and those left out take the defaults of one second and no
// press. Names must be unique, or two rows would share a test name and a picture.
const Shot kShots[] = {
    {"PopStartGame", 12, false, [](int level) { return StartGamePopWin::create(level); }},
    {"PopStartGame-score", 1, false, [](int level) { return StartGamePopWin::create(level); }},
    {"PopStartGame-items", 7, false, [](int level) { return StartGamePopWin::create(level); }},
    {"PopStartGame-walkers", 27, false, [](int level) { return StartGamePopWin::create(level); }},
    {"PopStartGame-dropout", 15, false, [](int level) { return StartGamePopWin::create(level); }},
    {"PopStartGame-broken", 999, false, [](int level) { return StartGamePopWin::create(level); }},
    {"PopTarget", 7, true, [](int) { return TargetPopWin::create(MapLimitMove); }, 0.9f},
    {"PopTarget-score", 1, true, [](int) { return TargetPopWin::create(MapLimitMove); }, 0.9f},
    {"PopTarget-walkers", 27, true, [](int) { return TargetPopWin::create(MapLimitMove); }, 0.9f},
    {"PopVictory", 12, true, [](int) { return VictoryPopWin::create(wonResult()); }},
    {"PopFail", 12, true, [](int) { return FailedPopWin::create(FailedLimit); }},
    {"PopFail-score", 1, true, [](int) { return FailedPopWin::create(FailedLimit); }},
    {"PopSetting-map", 12, false, [](int) { return SettingPopWin::create(WOT_MAIN); }},
    {"PopSetting-level", 12, true, [](int) { return SettingPopWin::create(WOT_BOARD); }},
    {"PopHelp", 12, false, [](int) { return HelpPopWin::create(); }},
    {"PopAbout", 12, false, [](int) { return AboutPopWin::create(); }},
    {"PopConfirm1", 12, true, [](int) { return ConfirmPopWin_1::create(1); }},
    {"PopConfirm1-quit", 12, false, [](int) { return ConfirmPopWin_1::create(ConfirmPopWin_1::kQuitGame); }},
    {"PopConfirm2", 12, true, [](int) { return ConfirmPopWin_2::create(TipShuffle); }, 0.5f},
    {"PopConfirm2-heart", 12, false, [](int) { return ConfirmPopWin_2::create(TipNoHeart); }, 0.9f},
    {"PopFreePackage", 11, false, [](int) { return PopFreePackage::create(); }},
    {"PopStore", 12, false, [](int) { return PopStoreWin::create(); }},
    // The 32,000 shuffle bundle with 25,000 gold: the refusal's notice.
    {"PopStore-refused", 12, false, [](int) { return PopStoreWin::create(); }, 1.0f, "btProp_6"},
};

class WindowScreenshotTest : public PlatformTest, public ::testing::WithParamInterface<Shot> {
  protected:
    void TearDown() override {
        // The record is a singleton that would outlive the test; destroying it keeps one row's
        // gold, props and hearts from reaching the next.
        UserData::destroyInstance();
        PlatformTest::TearDown();
    }

    BaseUI* show(const Shot& shot) {
        Global::setCurrMapId(shot.level);
        UserData* user = UserData::getInstance();
        // Adding the difference gives exactly 25000 whatever the record held: from 1000 it adds
        // 24000.
        user->addGold(25000 - user->getGold());
        user->addProps(2, 3);
        user->subAP(user->getAP()); // the heart tip then says when the next one comes
        BaseUI* window = nullptr;
        // The callback fills window and board by reference, and both are wanted as soon as start()
        // returns.
        start(640, 1136, [&] {
            Scene* s = Scene::create();
            const char* bg = shot.overBoard ? "UItex/board/BeiJing.jpg" : "UItex/main/map_640x568.png";
            for (int y : {284, 852})
                if (Sprite* back = Sprite::create(bg)) {
                    // The map picture is laid twice, centred at 284 and 852, to cover the height
                    // of 1136; the board's background is centred at 568, the middle.
                    back->setPosition(320, shot.overBoard ? 568 : float(y));
                    s->addChild(back);
                }
            if (shot.overBoard) {
                RefPtr<SysMap> record = SysMap::create(shot.level);
                // A level without a record leaves board null, and the window is then shown over
                // the background alone.
                board = record ? MapBoard::create(record.get()) : nullptr;
                if (board) {
                    // Has to come before shot.make, which may read the score for the window's
                    // text.
                    BoardAccess::score(board) = 23456;
                    s->addChild(board);
                }
            }
            window = shot.make(shot.level);
            // The high z-order keeps the window above the board and background, which are added
            // with the default order.
            if (window) s->addChild(window, 99);
            return s;
        });
        platform->advance(shot.settle);
        if (shot.press && window) {
            if (ui::Widget* button = window->getWidgetByName(shot.press)) {
                const Size size = button->getContentSize();
                // The widget's centre in its own coordinates, turned into scene coordinates for
                // the mouse: a 100 by 60 button gives (50, 30) before the conversion.
                const Vec2 at = button->convertToWorldSpace(Vec2(size.width / 2, size.height / 2));
                platform->pushMouseButton(at, true);
                platform->pushMouseButton(at, false);
                // Gives the window time to respond to the click, so that the capture shows the
                // outcome.
                platform->advance(0.3);
            }
        }
        capture();
        sdl::writePng(std::string(MERRYDEN_BINARY_DIR) + "/window-" + shot.file + ".png", frameW, frameH,
                      frame);
        return window;
    }
    // Remains null for rows drawn over the map.
    MapBoard* board = nullptr;
};

TEST_P(WindowScreenshotTest, DrawsItsPanelCentredOnScreen) {
    BaseUI* window = show(GetParam());
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->getPanel(), nullptr) << "the layout loaded";
    Rect box = window->getPanel()->getBoundingBox();
    // 320 is half the surface width of 640. Vertically the panel only has to lie within the 1136
    // high screen.
    EXPECT_NEAR(box.getMidX(), 320, 1.0);
    EXPECT_GT(box.getMinY(), 0);
    EXPECT_LT(box.getMaxY(), 1136);
    // The frame is drawn: its middle changes when the window is hidden.
    Vec2 middle(box.getMidX(), box.getMidY());
    // Has to be read before the window is hidden and the frame captured again, as the second
    // capture replaces the first.
    Color4B with = at(middle.x, middle.y);
    window->setVisible(false);
    capture();
    Color4B without = at(middle.x, middle.y);
    // Sums the change over three channels: from (200, 180, 150) to (160, 160, 140) it is 40 + 20 +
    // 10 = 70, which passes.
    EXPECT_GT(std::abs(with.r - without.r) + std::abs(with.g - without.g) + std::abs(with.b - without.b), 60);
}

INSTANTIATE_TEST_SUITE_P(Windows, WindowScreenshotTest, ::testing::ValuesIn(kShots),
                         [](const ::testing::TestParamInfo<Shot>& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so "PopHelp" stays as it is and "PopTarget-score" becomes
                             // "PopTarget_score".
                             std::string name = info.param.file;
                             for (char& ch : name)
                                 if (ch == '-') ch = '_';
                             return name;
                         });

} // namespace
