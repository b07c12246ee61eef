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

TEST_F(LevelScreenshotTest, InPlay) {
    showLevel(8, 640, 1136, 4);
    ASSERT_NE(view, nullptr);
    save("8-play");
}
