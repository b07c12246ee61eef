// The board of a shipped level drawn by the SDL renderer with the real art: cells, covers,
// outline and pieces land where the board puts them. The frame is also written to
// board-level-<n>.png in the build folder so a person can look at it.
#include "PlatformFixture.h"
#include "board/MapBoard.h"
#include "board/MapGrid.h"
#include "board/Random.h"
#include "data/SysMap.h"
#include "sdl/Png.h"

using namespace platform_test;

namespace {

class BoardScreenshotTest : public PlatformTest {
  protected:
    MapBoard* board = nullptr;
    void showLevel(int mapId) {
        seedGameRandom(11);
        MapBoard::setDrawingEnabled(true);
        start(640, 1136, [this, mapId] {
            Scene* s = Scene::create();
            if (Sprite* bg = Sprite::create("UItex/board/BeiJing.jpg")) {
                bg->setPosition(320, 568);
                s->addChild(bg);
            }
            RefPtr<SysMap> record = SysMap::create(mapId);
            if (!record) return s;
            board = MapBoard::create(record.get());
            s->addChild(board);
            board->start();
            return s;
        });
        platform->advance(1.0);
        capture();
        sdl::writePng(std::string(MERRYDEN_BINARY_DIR) + "/board-level-" + std::to_string(mapId) + ".png",
                      frameW, frameH, frame);
    }
    // Five pixels of a cell: its centre and four points 20 points from it, in screen coordinates.
    std::vector<Color4B> cellSamples(int index) {
        const Vec2 c = board->convertToWorldSpace(MapGrid::positionOf(index));
        std::vector<Color4B> out;
        for (Vec2 d : {Vec2(0, 0), Vec2(-20, 0), Vec2(20, 0), Vec2(0, -20), Vec2(0, 20)})
            out.push_back(at((c + d).x, (c + d).y));
        return out;
    }
};

} // namespace

TEST_F(BoardScreenshotTest, ShippedLevelDrawsItsCellsAndPieces) {
    showLevel(8);
    ASSERT_NE(board, nullptr);
    ASSERT_FALSE(board->isUnplayable());
    std::vector<std::vector<Color4B>> withBoard;
    for (int i = 0; i < 81; ++i)
        withBoard.push_back(cellSamples(i));
    board->setVisible(false);
    capture();
    int cells = 0, changed = 0;
    for (int i = 0; i < 81; ++i) {
        const std::vector<Color4B> without = cellSamples(i);
        int most = 0; // the largest difference among the samples
        for (size_t k = 0; k < without.size(); ++k) {
            const Color4B a = withBoard[size_t(i)][k], b = without[k];
            most = std::max(most, std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b));
        }
        if (board->getGrids()[i]->isExist) {
            ++cells;
            // Every cell shows its picture, cover or piece over the background (a piece's colour
            // may match the sky at one point, not at all five).
            if (most > 30) ++changed;
        } else {
            EXPECT_EQ(most, 0) << "a hole shows the background at cell " << i;
        }
    }
    EXPECT_GT(cells, 30);
    EXPECT_EQ(changed, cells);
}
