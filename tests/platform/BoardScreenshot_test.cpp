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
    // The pixel at the centre of a cell, in screen coordinates.
    Color4B cellCentre(int index) {
        Vec2 p = board->convertToWorldSpace(MapGrid::positionOf(index));
        return at(p.x, p.y);
    }
};

} // namespace

TEST_F(BoardScreenshotTest, ShippedLevelDrawsItsCellsAndPieces) {
    showLevel(8);
    ASSERT_NE(board, nullptr);
    ASSERT_FALSE(board->isUnplayable());
    std::vector<Color4B> withBoard;
    for (int i = 0; i < 81; ++i)
        withBoard.push_back(cellCentre(i));
    board->setVisible(false);
    capture();
    int cells = 0, changed = 0;
    for (int i = 0; i < 81; ++i) {
        Color4B a = withBoard[size_t(i)], b = cellCentre(i);
        int diff = std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
        if (board->grids[i]->isExist) {
            ++cells;
            // Every cell shows its picture, cover or piece over the background.
            if (diff > 30) ++changed;
        } else {
            EXPECT_EQ(diff, 0) << "a hole shows the background at cell " << i;
        }
    }
    EXPECT_GT(cells, 30);
    EXPECT_EQ(changed, cells);
}
