// The still part of a level (the background under the board, the cells with their shells, roads
// and portals, the outline) is drawn from a cached picture: a frame drawn that way equals the
// frame drawn directly, the picture is drawn anew only when something in it changes, and
// opaque pictures copied without blending look as they did blended.
#include "PlatformFixture.h"
#include "app/Global.h"
#include "board/MapBoard.h"
#include "board/Random.h"
#include "level/BoardView.h"
#include "level/Star.h"
#include "player/UserData.h"

using namespace platform_test;

namespace {

class BoardCacheTest : public PlatformTest {
  protected:
    BoardView* view = nullptr;
    void showLevel(int mapId, int w, int h) {
        seedGameRandom(11);
        MapBoard::setDrawingEnabled(true);
        for (int id = 1; id <= mapId; ++id) // passed: no guide over the board
            UserData::getInstance()->setMapStar(id, 1);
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
    /// Drags cell a onto its neighbour b as a finger does, then lets the board settle.
    void swap(int a, int b) {
        MapBoard* board = view->getBoard();
        const Vec2 from = board->getGridLayer()->convertToWorldSpace(MapGrid::positionOf(a));
        const Vec2 to = board->getGridLayer()->convertToWorldSpace(MapGrid::positionOf(b));
        EventDispatcher* input = Director::getInstance()->getEventDispatcher();
        input->touchBegan(0, from);
        for (int i = 1; i <= 6; ++i) {
            platform->stepFrame();
            input->touchMoved(0, from + (to - from) * (float(i) / 6));
        }
        input->touchEnded(0, to);
    }
    /// Plays swaps (rightwards, then downwards, from cell `first` on) until `scoring` of them
    /// scored; `eachFrame` runs after every frame. False when it ran out of swaps to try.
    bool play(int first, int scoring, const std::function<void()>& eachFrame) {
        MapBoard* board = view->getBoard();
        int scored = 0;
        for (int a = first; a < 81 && scored < scoring; ++a)
            for (int b : {a + 1, a + 9}) {
                if (scored >= scoring || b > 80 || (b == a + 1 && b % 9 == 0)) continue;
                if (!board->getGrids()[a]->isExist || !board->getGrids()[b]->isExist) continue;
                const unsigned before = board->getScore();
                swap(a, b);
                for (int f = 0; f < 80; ++f) { // the clear, the falls and the refill
                    platform->stepFrame();
                    eachFrame();
                }
                scored += board->getScore() > before;
            }
        return scored >= scoring;
    }
    CachedNode* cells() const { return dynamic_cast<CachedNode*>(view->getBoard()->getGridLayer()); }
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

// Through the renderer: once the level's first frames are past, play uploads no texture (every
// picture the board can show was made ready), and the cached cells are drawn anew only in a frame
// in which a shell changed.
TEST_F(BoardCacheTest, PlayUploadsNothingAndRedrawsTheCellsOnlyWhenAShellChanges) {
    struct Case {
        int level;
        int firstSwap;
        bool shells;
    };
    for (const Case c : {Case{1, 0, false}, Case{8, 29, true}}) { // level 8's shells from cell 29
        SCOPED_TRACE(c.level);
        TearDown();
        SetUp();
        showLevel(c.level, 540, 960);
        platform->advance(4.0); // the target window has gone and play has started
        ASSERT_NE(view, nullptr);
        MapBoard* board = view->getBoard();
        auto shells = [board] {
            std::vector<int> n;
            for (MapGrid* g : board->getGrids())
                n.push_back(g->shellCnt);
            return n;
        };
        sdl::SdlRenderer* r = platform->renderer();
        const int uploads = r->textureUploadCount();
        std::vector<int> lastShells = shells();
        int lastRedraws = cells()->getRedrawCount(), redrawFrames = 0, shellFrames = 0;
        const bool played = play(c.firstSwap, 2, [&] {
            const std::vector<int> now = shells();
            const bool shellChanged = now != lastShells;
            const bool redrawn = cells()->getRedrawCount() != lastRedraws;
            EXPECT_TRUE(!redrawn || shellChanged) << "the cells were drawn anew with no shell changed";
            redrawFrames += redrawn;
            shellFrames += shellChanged;
            lastShells = now;
            lastRedraws = cells()->getRedrawCount();
        });
        ASSERT_TRUE(played);
        // The score bar's first star lights up with its glow, as it does when the score reaches it.
        engine::Node* bar = view->getWidgetByName("barScore");
        auto* star = bar ? dynamic_cast<Star*>(bar->getChildByTag(1)) : nullptr;
        ASSERT_NE(star, nullptr);
        star->shiningStar();
        platform->advance(0.2);
        EXPECT_EQ(r->textureUploadCount(), uploads) << "a picture was made in the middle of play";
        if (c.shells) {
            EXPECT_GT(shellFrames, 0) << "the swaps broke a shell";
            EXPECT_GT(redrawFrames, 0) << "a broken shell shows";
        } else {
            EXPECT_EQ(redrawFrames, 0);
        }
    }
}

// Frames draw only what changed since the last: through a scoring swap (the clear, the falls,
// the refill, a score flight, the HUD counting) every frame kept equals the same frame drawn
// whole, and a board at rest draws only what moves (the portals' animation) again. One case a test, so they
// run side by side.
struct DamageCase {
    int level;
    int firstSwap; // where the swaps tried from there on find one that scores soon
    int w, h;
    double restDamage; // at most this part of the screen is drawn again at rest (0: not checked)
    const char* what;
};

void PrintTo(const DamageCase& c, std::ostream* os) {
    *os << c.what << " (level " << c.level << ", " << c.w << " x " << c.h << ")";
}

class BoardDamageTest : public BoardCacheTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(BoardDamageTest, EveryFrameOfPlayDrawnFromItsDamageEqualsTheFrameDrawnWhole) {
    const DamageCase& c = GetParam();
    showLevel(c.level, c.w, c.h);
    platform->advance(4.0); // the target window has gone and play has started
    ASSERT_NE(view, nullptr);
    sdl::SdlRenderer* r = platform->renderer();
    ASSERT_TRUE(r->isDamageTracking());
    std::vector<uint8_t> kept, whole;
    int w = 0, h = 0, frames = 0, wrong = 0;
    const bool played = play(c.firstSwap, 1, [&] {
        ASSERT_TRUE(r->readFrame(kept, w, h, false));
        ASSERT_TRUE(r->readFrame(whole, w, h, true));
        const int n = kept == whole ? 0 : differing(kept, whole, 0);
        if (n != 0 && wrong++ < 3) ADD_FAILURE() << "frame " << frames << ": " << n << " pixels differ";
        ++frames;
    });
    ASSERT_TRUE(played);
    EXPECT_EQ(wrong, 0) << "of " << frames << " frames";
    if (c.restDamage <= 0) return;
    platform->advance(2.5); // the banner and the flights have gone
    long rest = 0;
    for (int i = 0; i < 30; ++i) {
        platform->stepFrame();
        rest += r->damagedPixels();
    }
    EXPECT_LT(double(rest) / 30, c.restDamage * w * h) << "a frame at rest draws what moves, no more";
}

INSTANTIATE_TEST_SUITE_P(Levels, BoardDamageTest,
                         ::testing::Values(DamageCase{8, 29, 640, 1136, 0.02, "shells, one pixel a point"},
                                           DamageCase{8, 29, 540, 960, 0.02, "scaled to the default window"},
                                           DamageCase{16, 56, 540, 960, 0.12, "portals, two rows animated"},
                                           DamageCase{27, 64, 720, 960, 0,
                                                      "a road, on a 3:4 screen with bands"}),
                         [](const ::testing::TestParamInfo<DamageCase>& info) {
                             return "level" + std::to_string(info.param.level) + "_" +
                                    std::to_string(info.param.w) + "x" + std::to_string(info.param.h);
                         });
