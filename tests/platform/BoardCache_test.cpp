// The still part of a level (the background under the board, the cells with their shells, roads
// and portals, the outline) is drawn from a cached picture: a frame drawn that way equals the
// frame drawn directly, the picture is drawn anew only when something in it changes, and
// opaque pictures copied without blending look as they did blended.
#include "PlatformFixture.h"
#include "app/Global.h"
#include "board/MapBoard.h"
#include "board/Random.h"
#include "level/BoardView.h"
#include "player/UserData.h"

using namespace platform_test;

namespace {

class BoardCacheTest : public PlatformTest {
  protected:
    BoardView* view = nullptr;
    void showLevel(int mapId, int w, int h) {
        seedGameRandom(11);
        MapBoard::setDrawingEnabled(true);
        UserData::getInstance()->setMapStar(mapId, 1); // no guide over the board
        start(
            w, h,
            [this, mapId] {
                Global::setCurrMapId(mapId);
                Scene* s = BoardView::scene(mapId);
                view = Global::boardView;
                return s;
            },
            Size(640, 1136));
        platform->advance(1.2);
    }
    CachedNode* cells() const { return dynamic_cast<CachedNode*>(view->getBoard()->gridLayer); }
    /// The number of pixels whose channels differ by more than `tolerance`.
    static int differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int tolerance) {
        if (a.size() != b.size()) return -1;
        int n = 0;
        for (size_t i = 0; i < a.size(); i += 4)
            for (size_t k = 0; k < 4; ++k)
                if (std::abs(int(a[i + k]) - int(b[i + k])) > tolerance) {
                    ++n;
                    break;
                }
        return n;
    }
    void TearDown() override {
        Global::boardView = nullptr;
        UserData::destroyInstance();
        PlatformTest::TearDown();
    }
};

} // namespace

TEST_F(BoardCacheTest, ACachedFrameEqualsTheFrameDrawnDirectly) {
    struct Case {
        int level;
        int w, h;
        const char* what;
    };
    const Case cases[] = {
        {8, 640, 1136, "shells, one pixel a point"},
        {8, 540, 960, "scaled to the default window"},
        {16, 540, 960, "portals"},
        {27, 720, 960, "a road, on a 3:4 screen with bands"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        showLevel(c.level, c.w, c.h);
        ASSERT_NE(view, nullptr);
        ASSERT_NE(cells(), nullptr);
        Node* background = cells()->getUnderlay();
        ASSERT_NE(background, nullptr) << "the level's background lies under the cells";
        EXPECT_GT(cells()->getRedrawCount(), 0);
        platform->renderer()->setOpaqueUnblended(false);
        cells()->setUnderlay(nullptr); // the old way: every layer drawn straight onto the frame
        capture();
        const std::vector<uint8_t> direct = frame;
        platform->renderer()->setOpaqueUnblended(true);
        capture();
        EXPECT_LE(differing(frame, direct, 1), 0) << "opaque copies unblended, within blending's rounding";
        cells()->setUnderlay(background);
        capture();
        const std::vector<uint8_t> drawn = frame;
        capture();
        EXPECT_EQ(frame, drawn) << "the frame drawn from the cache";
        EXPECT_EQ(differing(frame, direct, 1), 0);
        platform->renderer()->setOpaqueUnblended(false);
        capture();
        EXPECT_EQ(differing(frame, direct, 0), 0) << "cached, pixel for pixel, all blended";
        platform->renderer()->setOpaqueUnblended(true);
    }
}
