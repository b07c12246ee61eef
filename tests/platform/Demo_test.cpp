// The renderer demo at the game's full 640 × 1136 offscreen size: each cell shows its node type,
// a script's `shot` writes that frame as a PNG, and the merryden program does the same from
// the command line.
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "PlatformFixture.h"
#include "sdl/DemoScene.h"
#include "sdl/ScriptPlayer.h"

using namespace platform_test;
using sdl::DemoScene;

namespace {

const Color4B kPanel(44, 50, 70, 255);

class DemoTest : public PlatformTest {
  protected:
    void startDemo(int w = 640, int h = 1136) {
        sdl::PlatformConfig c;
        c.offscreen = true;
        c.surfaceWidth = w;
        c.surfaceHeight = h;
        platform = std::make_unique<sdl::Platform>(c);
        ASSERT_TRUE(platform->init());
        ASSERT_TRUE(platform->launch(demo));
        ASSERT_TRUE(platform->advance(0.25));
    }
    // A point of a cell, in the cell's own coordinates, as a pixel of the last capture.
    Color4B cellPixel(int cell, float x, float y) const {
        const Rect r = DemoScene::cellRect(cell);
        return at(r.origin.x + x, r.origin.y + y);
    }
    sdl::DemoApp demo;
};

bool purple(Color4B c) {
    return c.b > c.g + 60 && c.r > c.g + 30;
}

} // namespace

TEST_F(DemoTest, EveryCellShowsItsNodeType) {
    startDemo();
    capture();
    const Size cell = DemoScene::cellRect(0).size;
    const float cx = cell.width / 2, cy = cell.height / 2 + 12;
    // Bar at 50 %: the left of its 240 points is green, the right shows the panel.
    const Color4B barLeft = cellPixel(DemoScene::PROGRESS, cx - 60, cy),
                  barRight = cellPixel(DemoScene::PROGRESS, cx + 60, cy);
    EXPECT_TRUE(barLeft.g > 150 && barLeft.g > barLeft.r && barLeft.b < 100)
        << ::testing::PrintToString(barLeft);
    EXPECT_TRUE(colourNear(barRight, kPanel, 0));
    // The clipping cell: purple overlay around, no overlay in the hole at its centre.
    EXPECT_TRUE(purple(cellPixel(DemoScene::CLIPPING, 10, cell.height - 10)));
    EXPECT_FALSE(purple(cellPixel(DemoScene::CLIPPING, cx, cy)));
    // The atlas row, centred in its cell: lit dots of its digits across its middle.
    const float digitsY = cell.height / 2 + 30;
    int dots = 0;
    for (float x = cx - 5 * DemoScene::DIGIT_WIDTH; x < cx + 5 * DemoScene::DIGIT_WIDTH; x += 1)
        dots += colourNear(cellPixel(DemoScene::LABEL_ATLAS, x, digitsY + DemoScene::DIGIT_HEIGHT - 16),
                           Color4B(255, 210, 60, 255), 0);
    EXPECT_GT(dots, 20);
    // Every caption has text in the strip at the bottom of its cell.
    for (int c = 0; c < DemoScene::CELL_COUNT; ++c) {
        SCOPED_TRACE(c);
        int bright = 0;
        for (float x = 0; x < cell.width; x += 1)
            for (float y = 8; y < 26; y += 1) {
                const Color4B p = cellPixel(c, x, y);
                bright += p.r > 150 && p.g > 150 && p.b > 150;
            }
        EXPECT_GT(bright, 30);
    }
}

TEST_F(DemoTest, ShotWritesTheFrameAsAnOpaquePng) {
    startDemo(320, 568);
    const std::string file = tmp + "demo.png";
    std::istringstream script("wait 0.1\nshot " + file + "\n");
    sdl::ScriptPlayer player(*platform);
    ASSERT_EQ(player.run(script, "shot"), 0);
    capture(); // the same frame: no time passed since the shot
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(FileUtils::getInstance()->getDataFromFile(file, bytes));
    int w = 0, h = 0;
    std::vector<uint8_t> png;
    ASSERT_TRUE(Texture2D::decode(bytes.data(), bytes.size(), w, h, png));
    ASSERT_EQ(w, 320);
    ASSERT_EQ(h, 568);
    int different = 0, translucent = 0;
    for (size_t i = 0; i < png.size(); i += 4) {
        for (int k = 0; k < 3; ++k)
            different += png[i + size_t(k)] != frame[i + size_t(k)];
        translucent += png[i + 3] != 255;
    }
    EXPECT_EQ(different, 0);
    EXPECT_EQ(translucent, 0);
}

TEST_F(DemoTest, MerrydenRunsAScriptOffscreenAndRefusesMistakes) {
    const std::string exe = std::string(MERRYDEN_BINARY_DIR) + "/merryden";
    if (!std::filesystem::exists(exe)) GTEST_SKIP() << exe << " is not built";
    auto run = [&](const std::string& args, const std::string& script) {
        std::ofstream(tmp + "s.txt") << script;
        const std::string cmd = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" + exe + "' " + args +
                                " --data-dir '" + tmp + "data' >'" + tmp + "out.txt' 2>&1";
        const int status = std::system(cmd.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    const std::string shot = tmp + "small.png";
    EXPECT_EQ(run("--demo --offscreen --size 160x284 --script '" + tmp + "s.txt'",
                  "wait 0.1\nshot " + shot + "\nquit\n"),
              0);
    std::vector<uint8_t> bytes, px;
    int w = 0, h = 0;
    ASSERT_TRUE(FileUtils::getInstance()->getDataFromFile(shot, bytes));
    ASSERT_TRUE(Texture2D::decode(bytes.data(), bytes.size(), w, h, px));
    EXPECT_EQ(w, 160);
    EXPECT_EQ(h, 284);

    EXPECT_EQ(run("--demo --offscreen --script '" + tmp + "s.txt'", "wait 0.1\nfly away\n"), 2);
    EXPECT_NE(FileUtils::getInstance()->getStringFromFile(tmp + "out.txt").find("s.txt:2: unknown command"),
              std::string::npos);
    EXPECT_EQ(run("--bogus", ""), 2);
    EXPECT_EQ(run("--offscreen", ""), 2); // offscreen has nothing to do without a script
    EXPECT_EQ(run("--script '" + tmp + "missing.txt'", ""), 2);
    std::filesystem::create_directories(tmp + "folder");
    EXPECT_EQ(run("--offscreen --script '" + tmp + "folder'", ""), 2) << "a folder is no script";
    EXPECT_NE(FileUtils::getInstance()->getStringFromFile(tmp + "out.txt").find("it is a folder"),
              std::string::npos);
    EXPECT_EQ(run("--version", ""), 0);
}

// With no display and no --offscreen, SDL would fall back to a driver that shows nothing and the
// game would run invisibly on the player's save: it says so and exits with status 1 instead.
TEST_F(DemoTest, WithoutADisplayTheGameSaysSoAndEnds) {
    const std::string exe = std::string(MERRYDEN_BINARY_DIR) + "/merryden";
    ASSERT_TRUE(std::filesystem::exists(exe)) << exe << " is built with the tests";
    const std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy "
                            "timeout 20 '" +
                            exe + "' --mute --data-dir '" + tmp + "data' >'" + tmp + "out.txt' 2>&1";
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    const std::string out = FileUtils::getInstance()->getStringFromFile(tmp + "out.txt");
    if (out.find("Platform: video driver") != std::string::npos)
        GTEST_SKIP() << "SDL found a display here even so: " << out;
    EXPECT_EQ(WEXITSTATUS(status), 1) << out;
    EXPECT_NE(out.find("no display found"), std::string::npos) << out;
    EXPECT_FALSE(std::filesystem::exists(tmp + "data/user.xml")) << "the save is never touched";
}
