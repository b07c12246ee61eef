// Scroll view: percent jumps and timed scrolls, drags with inertia and clamping, buttons on the
// content (taps, drags taken away, parts outside the view), and drawing only what shows.
#include <algorithm>
#include <cmath>

#include "UiFixture.h"

using namespace uitest;

namespace {

// A 640 × 400 view at (0, 300) over 4000 units of content: y of the container runs from -3600
// (top shown, 0 %) to 0 (bottom shown, 100 %).
struct ScrollFixture : UiFixture {
    ScrollView* sv = nullptr;
    void SetUp() override {
        UiFixture::SetUp();
        sv = ScrollView::create();
        sv->setContentSize(Size(640, 400));
        sv->setPosition(0, 300);
        sv->setInnerContainerSize(Size(640, 4000));
        scene->addChild(sv);
    }
    float y() const { return sv->getInnerContainer()->getPositionY(); }
};

struct RecordingRenderer : Renderer {
    int draws = 0;
    std::vector<Rect> clips;
    void drawTriangles(Texture2D*, const Vertex*, int, const int*, int) override { ++draws; }
    void pushInvertedClip() override {}
    void punchHole(const Vec2*, int) override {}
    void popInvertedClip() override {}
    void pushClipRect(const Rect& r) override { clips.push_back(r); }
    void popClipRect() override {}
};

} // namespace

TEST_F(ScrollFixture, JumpsAndTimedScrolls) {
    EXPECT_FLOAT_EQ(y(), -3600) << "a new container shows its top";
    struct {
        float percent, y;
    } jumps[] = {{0, -3600}, {100, 0}, {25, -2700}, {-10, -3600}, {250, 0}, {NAN, -3600}};
    for (auto j : jumps) {
        SCOPED_TRACE(j.percent);
        sv->jumpToPercentVertical(j.percent);
        EXPECT_FLOAT_EQ(y(), j.y);
        EXPECT_NEAR(sv->getScrolledPercentVertical(), (1 - j.y / -3600) * 100, 1e-3);
    }

    // Constant speed: halfway at half time, exactly there on the frame the time is up.
    sv->jumpToTop();
    sv->scrollToPercentVertical(100, 1.0f, false);
    h.advance(0.5);
    EXPECT_NEAR(y(), -1800, 0.5);
    h.advance(29.0 / 60);
    EXPECT_TRUE(sv->isScrolling());
    h.step();
    EXPECT_FLOAT_EQ(y(), 0);
    EXPECT_FALSE(sv->isScrolling());

    // Attenuated: well past halfway at half time, there at the end.
    sv->scrollToPercentVertical(0, 1.0f, true);
    h.advance(0.5);
    EXPECT_LT(y(), -2700);
    h.advance(0.5);
    EXPECT_FLOAT_EQ(y(), -3600);

    // Growing the content keeps its top in view; content smaller than the view takes the view's size.
    sv->setInnerContainerSize(Size(640, 8000));
    EXPECT_FLOAT_EQ(y(), -7600);
    EXPECT_FLOAT_EQ(sv->getScrolledPercentVertical(), 0);
    sv->setInnerContainerSize(Size(640, 100));
    EXPECT_EQ(sv->getInnerContainerSize(), Size(640, 400));
    EXPECT_FLOAT_EQ(y(), 0);
}

TEST_F(ScrollFixture, DragsThrowAndStopAtTheEnds) {
    // Finger up 200 points in 0.1 s: the content follows, then glides on and comes to rest.
    h.drag({320, 400}, {320, 600}, 0.1, 6);
    EXPECT_NEAR(y(), -3400, 0.01);
    h.step();
    EXPECT_GT(y(), -3400) << "inertia after the release";
    h.advance(5);
    EXPECT_FALSE(sv->isScrolling());
    EXPECT_NEAR(y(), -3400 + 2000 / ScrollView::DECELERATION, 40); // 2000 points/s decaying

    // A finger that rests before lifting throws nothing.
    sv->jumpToTop();
    h.touchDown({320, 400});
    for (int i = 1; i <= 6; ++i) {
        h.step();
        h.touchMove({320, 400.0f + 20 * i});
    }
    h.advance(0.5);
    h.touchUp({320, 520});
    h.advance(1);
    EXPECT_NEAR(y(), -3480, 0.01);

    struct {
        const char* why;
        float startPercent;
        Vec2 from, to;
        float expectedY;
    } ends[] = {
        {"pulled down at the top: stays", 0, {320, 600}, {320, 400}, -3600},
        {"pushed up at the bottom: stays", 100, {320, 400}, {320, 600}, 0},
        {"thrown into the bottom end: stops there", 100 - 300.0f / 36, {320, 400}, {320, 600}, 0},
        {"sideways on a vertical view: nothing", 50, {100, 500}, {500, 500}, -1800},
    };
    for (const auto& e : ends) {
        SCOPED_TRACE(e.why);
        sv->jumpToPercentVertical(e.startPercent);
        h.drag(e.from, e.to, 0.1, 6);
        h.advance(2);
        EXPECT_NEAR(y(), e.expectedY, 0.01);
        EXPECT_FALSE(sv->isScrolling());
    }

    // With bounce the content follows at half speed past an end, up to a quarter of the view,
    // then springs back.
    sv->setBounceEnabled(true);
    sv->jumpToTop();
    h.touchDown({320, 600});
    h.touchMove({320, 580});
    EXPECT_NEAR(y(), -3610, 0.01) << "half of the 20 points";
    h.touchMove({320, 300});
    EXPECT_NEAR(y(), -3700, 0.01) << "at the limit";
    h.touchUp({320, 300});
    h.advance(1);
    EXPECT_FLOAT_EQ(y(), -3600);
    EXPECT_FALSE(sv->isScrolling());

    // Thrown hard into an end: it overshoots no further than a pull could, and comes back.
    sv->jumpToPercentVertical(100.0f / 36); // 100 points below the top
    h.drag({320, 700}, {320, 400}, 0.05, 3);
    float lowest = y();
    for (int i = 0; i < 60; ++i) {
        h.step();
        lowest = std::min(lowest, y());
    }
    EXPECT_LT(lowest, -3600);
    EXPECT_GE(lowest, -3700.01f);
    EXPECT_FLOAT_EQ(y(), -3600);
    EXPECT_FALSE(sv->isScrolling());
}

TEST_F(ScrollFixture, ButtonsOnTheContent) {
    Layout* bg = touchBox(0, 0, 640, 1136, "bg"); // behind the view: gets what the view lets through
    scene->addChild(bg, -1);
    Button* bt = Button::create("box_100x40.png");
    bt->setPosition(320, 3800); // world y 500: in view
    Button* low = Button::create("box_100x40.png");
    low->setPosition(320, 3500); // world y 200: below the view, clipped out
    sv->addChild(bt);
    sv->addChild(low);
    record(bt, "bt");
    record(low, "low");

    h.tap({320, 500});
    EXPECT_EQ(events, "bt:began bt:ended ");

    events.clear();
    h.touchDown({320, 500});
    h.touchMove({320, 508}); // a jitter under the threshold stays a press
    h.touchUp({320, 508});
    EXPECT_EQ(events, "bt:began bt:moved bt:ended ");
    EXPECT_FLOAT_EQ(y(), -3600);

    events.clear();
    h.tap({320, 200});
    EXPECT_EQ(events, "bg:began bg:ended ") << "a button outside the view's window gets nothing";

    // A drag that starts on the button scrolls, and the button sees it cancelled.
    events.clear();
    sv->setInertiaScrollEnabled(false);
    h.drag({320, 500}, {320, 650}, 0.1, 6);
    EXPECT_EQ(events, "bt:began bt:canceled ");
    EXPECT_NEAR(y(), -3450, 0.01);
    EXPECT_FALSE(bt->isHighlighted());

    // Now the low button is in view (world y 350) and takes taps.
    events.clear();
    h.tap({320, 350});
    EXPECT_EQ(events, "low:began low:ended ");
}

TEST_F(ScrollFixture, DrawsOnlyWhatShows) {
    for (int i = 0; i < 100; ++i) {
        auto* img = ImageView::create("box_100x40.png");
        img->setAnchorPoint(Vec2(0, 0));
        img->setPosition(float(i % 6) * 100, float(i) * 40);
        sv->addChild(img);
    }
    RecordingRenderer r;
    Director::getInstance()->setRenderer(&r);
    h.step();
    const int atTop = r.draws;
    sv->jumpToPercentVertical(50);
    r.draws = 0;
    h.step();
    const int inMiddle = r.draws;
    Director::getInstance()->setRenderer(nullptr);
    // 10 rows of 40 fill the 400-point view; the ones touching its edges may draw too.
    EXPECT_GE(atTop, 10);
    EXPECT_LE(atTop, 12);
    EXPECT_GE(inMiddle, 10);
    EXPECT_LE(inMiddle, 12);
    ASSERT_FALSE(r.clips.empty());
    EXPECT_EQ(r.clips.front(), Rect(0, 300, 640, 400));
}

TEST_F(ScrollFixture, ChildrenAreFoundInTheInnerContainer) {
    Node* n = Node::create();
    sv->addChild(n, 0, "node");
    n->setTag(42);
    EXPECT_EQ(n->getParent(), sv->getInnerContainer());
    EXPECT_EQ(sv->getChildByName("node"), n);
    EXPECT_EQ(sv->getChildByTag(42), n);
    EXPECT_EQ(sv->getChildByName("nothing"), nullptr);
    sv->removeChild(n);
    EXPECT_EQ(sv->getChildByTag(42), nullptr);
}
