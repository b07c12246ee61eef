// Widget touch life cycle, hit testing, removal from handlers, and the looks of buttons, bars,
// texts and digit labels.
#include <functional>

#include "UiFixture.h"

using namespace uitest;

namespace {

// One row of the touch table. A null `setup` leaves the box as `touchBox` made it. `expected` is
// compared with the whole recorded string, so an extra or missing event fails the row, and ""
// means that no event may reach the box.
struct TouchCase {
    const char* why;
    std::function<void(Layout* box, Layout* holder)> setup; // box (100 × 40 at 100, 100) sits in holder
    std::function<void(engine::testing::Harness&)> touches;
    const char* expected;
};

} // namespace

TEST_F(UiFixture, TouchLifeCycle) {
    using H = engine::testing::Harness;
    const TouchCase cases[] = {
        {"a tap inside ends inside", nullptr,
         [](H& h) {
             h.tap({150, 120});
         },
         "box:began box:ended "},
        {"the top-right edge still counts as inside", nullptr,
         [](H& h) {
             // The box spans x 100 to 200 and y 100 to 140, so this point is its far corner. The
             // row that taps x = 201 checks the other side of the same edge.
             h.tap({200, 140});
         },
         "box:began box:ended "},
        {"dragged off and released outside: cancelled", nullptr,
         [](H& h) {
             h.touchDown({150, 120});
             // The widget that took the press still hears this move, although the finger is now
             // 100 points past its right edge. Only the place of the release decides between ended
             // and cancelled, which is why the next row can come back and still end.
             h.touchMove({300, 120});
             h.touchUp({300, 120});
         },
         "box:began box:moved box:canceled "},
        {"off and back on before the release: ended", nullptr,
         [](H& h) {
             h.touchDown({150, 120});
             h.touchMove({300, 120});
             h.touchMove({160, 125});
             h.touchUp({160, 125});
         },
         "box:began box:moved box:moved box:ended "},
        {"a touch the system cancels", nullptr,
         [](H&) {
             auto* d = Director::getInstance()->getEventDispatcher();
             // Goes straight to the dispatcher, with touch id 0. The point lies inside the box for
             // both calls, so the cancel has to win over the position, which for a normal release
             // would give ended.
             d->touchBegan(0, {150, 120});
             d->touchCancelled(0, {150, 120});
         },
         "box:began box:canceled "},
        {"a press outside reaches nothing", nullptr,
         [](H& h) {
             h.tap({201, 120});
         },
         ""},
        {"disabled", [](Layout* b, Layout*) { b->setEnabled(false); },
         [](H& h) {
             h.tap({150, 120});
         },
         ""},
        {"not touch-enabled", [](Layout* b, Layout*) { b->setTouchEnabled(false); },
         [](H& h) {
             h.tap({150, 120});
         },
         ""},
        {"an invisible ancestor", [](Layout*, Layout* p) { p->setVisible(false); },
         [](H& h) {
             h.tap({150, 120});
         },
         ""},
        {"scaled to nothing", [](Layout* b, Layout*) { b->setScale(0); },
         [](H& h) {
             // The tap is at the box's own position, the bottom-left anchor, because that is the
             // one point the box shrinks to at scale 0.
             h.tap({100, 100});
         },
         ""},
        {"rotated a quarter turn about its centre: 40 wide, 100 high",
         [](Layout* b, Layout*) {
             // With the anchor in the middle, (150, 120) leaves the box where it was, as its old
             // centre is there. After the turn it covers x 130 to 170 and y 70 to 170, so (190,
             // 120) misses, (150, 165) hits, and only one began and ended pair is expected.
             b->setAnchorPoint({0.5f, 0.5f});
             b->setPosition(150, 120);
             b->setRotation(90);
         },
         [](H& h) {
             h.tap({190, 120}); // inside the unrotated box only
             h.tap({150, 165}); // inside the rotated one only
         },
         "box:began box:ended "},
        {"disabled during the press: the release is a cancel",
         [this](Layout* b, Layout*) {
             // This listener takes the place of the recorder set by `touchBox`, so it has to write
             // the "box:" entries itself. The release is still inside the box, so the cancel comes
             // from the disabling and not from the position.
             b->addTouchEventListener([this, b](Ref*, Widget::TouchEventType t) {
                 events += std::string("box:") + phaseName(t) + " ";
                 if (t == Widget::TouchEventType::BEGAN) b->setEnabled(false);
             });
         },
         [](H& h) {
             h.tap({150, 120});
         },
         "box:began box:canceled "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // Every row starts from an empty scene, otherwise the box of the row before would still be
        // there to take touches at the same place.
        scene->removeAllChildren();
        events.clear();
        Layout* holder = Layout::create();
        Layout* box = touchBox(100, 100, 100, 40, "box");
        holder->addChild(box);
        scene->addChild(holder);
        // Runs once the box is in the holder and the holder in the scene, so a row can change
        // either one. Calling an empty `std::function` throws, hence the check.
        if (c.setup) c.setup(box, holder);
        c.touches(h);
        EXPECT_EQ(events, c.expected);
        // However the touch went, and even if the widget was disabled halfway, no pressed state
        // may be left behind.
        EXPECT_FALSE(box->isHighlighted());
    }
}

// The back box covers 0 to 200 and the front one 50 to 150 on both axes, so (100, 100) lies in
// both and (10, 10) only in the back one. The z orders 1 and 2 decide who is asked first.
TEST_F(UiFixture, SwallowingAndOrder) {
    Layout* back = touchBox(0, 0, 200, 200, "back");
    Layout* front = touchBox(50, 50, 100, 100, "front");
    scene->addChild(back, 1);
    scene->addChild(front, 2);
    h.tap({100, 100});
    EXPECT_EQ(events, "front:began front:ended "); // the front widget swallows the touch

    events.clear();
    h.tap({10, 10});
    EXPECT_EQ(events, "back:began back:ended ");

    events.clear();
    front->setSwallowTouches(false);
    h.tap({100, 100});
    // Without swallowing, both widgets own the touch. Each phase goes to both, front one first,
    // before the next phase is delivered.
    EXPECT_EQ(events, "front:began back:began front:ended back:ended ");

    // Drawn above the front one, the back widget comes first.
    events.clear();
    front->setSwallowTouches(true);
    // Order 3 puts the back box above the front one at 2. It now swallows the touch before the
    // front box is asked.
    scene->reorderChild(back, 3);
    h.tap({100, 100});
    EXPECT_EQ(events, "back:began back:ended ");
}

TEST_F(UiFixture, HandlersMayRemoveTheirOwnWindow) {
    // A window (only the scene holds it) closes from its button's handler.
    Layout* window = Layout::create();
    Button* close = Button::create("box_100x40.png");
    close->setPosition(150, 120);
    window->addChild(close);
    scene->addChild(window);
    int clicks = 0;
    // The removal happens while the button's own event is being delivered, and it drops the
    // scene's hold on the window. After the tap the test uses neither `window` nor `close` again,
    // since both may be destroyed.
    close->addTouchEventListener([&](Ref*, Widget::TouchEventType t) {
        events += std::string(phaseName(t)) + " ";
        if (t == Widget::TouchEventType::ENDED) window->removeFromParent();
    });
    close->addClickEventListener([&](Ref*) { ++clicks; });
    h.step(); // drains the autorelease pool: the scene is the window's only owner
    h.tap({150, 120});
    h.step();
    EXPECT_EQ(events, "began ended ");
    EXPECT_EQ(clicks, 0) << "no click for a widget its ENDED handler took out of the scene";
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    events.clear();
    h.tap({150, 120});
    EXPECT_EQ(events, "");

    // Removed on BEGAN, with the finger still down; the rest of the touch goes nowhere.
    Button* b = Button::create("box_100x40.png");
    b->setPosition(150, 120);
    scene->addChild(b);
    b->addTouchEventListener([&](Ref*, Widget::TouchEventType t) {
        events += std::string(phaseName(t)) + " ";
        if (t == Widget::TouchEventType::BEGAN) b->removeFromParent();
    });
    // Leaves the scene as the only owner, as with the window above, so that removing the button on
    // BEGAN really lets go of it while the touch is still open.
    h.step();
    h.touchDown({150, 120});
    h.step(); // the button is gone now
    h.touchMove({155, 120});
    h.touchUp({155, 120});
    EXPECT_EQ(events, "began ");

    // A handler that replaces itself while it runs.
    events.clear();
    Button* c = Button::create("box_100x40.png");
    c->setPosition(150, 120);
    scene->addChild(c);
    // The outer handler writes nothing, so BEGAN leaves no trace, and "ended " alone proves that
    // the new handler is in place by the next phase. Setting it replaces the function that is
    // still running.
    c->addTouchEventListener([&, c](Ref*, Widget::TouchEventType) {
        c->addTouchEventListener(
            [&](Ref*, Widget::TouchEventType t) { events += std::string(phaseName(t)) + " "; });
    });
    h.tap({150, 120});
    EXPECT_EQ(events, "ended ");
}

TEST_F(UiFixture, ButtonLooks) {
    // One 64 × 64 image, four bytes a pixel, holds two 30 × 20 frames side by side, so the texture
    // rectangle tells which frame a look is using.
    auto* tex = Texture2D::createWithPixels(64, 64, std::vector<uint8_t>(64 * 64 * 4, 255), "frames");
    SpriteFrameCache::getInstance()->addSpriteFrame(SpriteFrame::createWithTexture(tex, Rect(0, 0, 30, 20)),
                                                    "a.png");
    SpriteFrameCache::getInstance()->addSpriteFrame(SpriteFrame::createWithTexture(tex, Rect(30, 0, 30, 20)),
                                                    "b.png");

    // The pressed image is left empty on purpose: a press then has to fall back on enlarging the
    // normal look.
    Button* b = Button::create("box_100x40.png", "", "box_60x60.png");
    b->setPosition(320, 500);
    b->setTitleText("Go");
    scene->addChild(b);
    EXPECT_EQ(b->getContentSize(), Size(100, 40)) << "a button takes its normal image's size";
    EXPECT_EQ(b->getChildrenCount(), 0u) << "looks and title are not children (handlers scale the children)";

    h.touchDown({320, 500});
    EXPECT_EQ(b->getShownLook(), 1);
    EXPECT_FLOAT_EQ(b->getRendererNormal()->getScale(), 1.1f) << "no pressed image: the normal one grows";
    // The finger is still down but 180 points to the side, more than the button's width. The
    // normal look must return at once, not only on release.
    h.touchMove({500, 500});
    EXPECT_EQ(b->getShownLook(), 0);
    EXPECT_FLOAT_EQ(b->getRendererNormal()->getScale(), 1.0f);
    h.touchUp({500, 500});

    b->setBright(false);
    EXPECT_EQ(b->getShownLook(), 2);
    EXPECT_TRUE(b->getRendererDisabled()->isVisible());
    // Half of the button's 100 × 40, whatever the size of the disabled image.
    EXPECT_EQ(b->getRendererDisabled()->getPosition(), Vec2(50, 20))
        << "a look loaded after the normal one is centred on the button too";
    EXPECT_FALSE(b->getRendererNormal()->isVisible());
    EXPECT_EQ(b->getRendererDisabled()->getPosition(), Vec2(50, 20)) << "every look is centred on the button";
    b->setBright(true);

    // Frames instead of files; a missing frame keeps the old look.
    EXPECT_TRUE(b->loadTextureNormal("a.png", Widget::TextureResType::PLIST));
    EXPECT_TRUE(b->loadTexturePressed("b.png", Widget::TextureResType::PLIST));
    EXPECT_EQ(b->getContentSize(), Size(30, 20));
    EXPECT_FALSE(b->loadTextureNormal("nope.png", Widget::TextureResType::PLIST));
    EXPECT_TRUE(logged("nope.png"));
    // Still the rectangle of a.png: the failed load returned false and logged the name without
    // touching the look.
    EXPECT_EQ(b->getRendererNormal()->getTextureRect(), Rect(0, 0, 30, 20));
    // Now that a pressed image exists, a press swaps the two looks instead of scaling the normal
    // one.
    h.touchDown({320, 500});
    EXPECT_TRUE(b->getRendererClicked()->isVisible());
    EXPECT_FALSE(b->getRendererNormal()->isVisible());
    h.touchUp({320, 500});
    EXPECT_EQ(b->getTitleText(), "Go");
}

TEST_F(UiFixture, LoadingBarShowsOnlyTheFilledPart) {
    LoadingBar* bar = LoadingBar::create("bar_200x20.png", 30);
    ASSERT_TRUE(bar->getVirtualRenderer());
    Sprite* s = bar->getVirtualRenderer();
    EXPECT_EQ(bar->getContentSize(), Size(200, 20));
    // 30 % of 200 is 60. The bar crops its texture to the filled part instead of squeezing the
    // whole image.
    EXPECT_EQ(s->getTextureRect(), Rect(0, 0, 60, 20));
    EXPECT_EQ(s->getPosition(), Vec2(0, 0));
    bar->setDirection(LoadingBar::Direction::RIGHT);
    // Filling from the right keeps the last 60 columns, from 200 - 60 = 140, and the sprite moves
    // by the same 140 so that they stay in place.
    EXPECT_EQ(s->getTextureRect(), Rect(140, 0, 60, 20));
    EXPECT_EQ(s->getPosition(), Vec2(140, 0));
    bar->setPercent(150);
    EXPECT_EQ(bar->getPercent(), 100);
    EXPECT_EQ(s->getTextureRect(), Rect(0, 0, 200, 20));
    bar->setPercent(-5);
    EXPECT_EQ(bar->getPercent(), 0);
    // At 0 % the sprite is hidden.
    EXPECT_FALSE(s->isVisible());
    EXPECT_FALSE(bar->loadTexture("missing_bar.png"));
    EXPECT_TRUE(logged("missing_bar.png"));
    EXPECT_EQ(bar->getContentSize(), Size(200, 20));
}

TEST_F(UiFixture, DigitAndTextLabelsKeepTheirTextWithoutArt) {
    TextAtlas* a = TextAtlas::create("205", "digits_120x15.png", 12, 15, "0");
    ASSERT_TRUE(a->getVirtualRenderer());
    // Width is the number of characters times the cell width: 3 × 12 = 36 here, 4 × 12 = 48 for
    // "1234".
    EXPECT_EQ(a->getContentSize(), Size(36, 15));
    a->setString("1234");
    EXPECT_EQ(a->getVirtualRenderer()->getString(), "1234");
    EXPECT_EQ(a->getContentSize(), Size(48, 15));

    TextAtlas* missing = TextAtlas::create("77", "no_digits.png", 12, 15, "0");
    EXPECT_EQ(missing->getVirtualRenderer(), nullptr);
    EXPECT_TRUE(logged("no_digits.png"));
    EXPECT_EQ(missing->getString(), "77");
    // The size comes from the cell size passed in, 2 × 12 by 15, so a layout keeps its measures
    // even with no renderer.
    EXPECT_EQ(missing->getContentSize(), Size(24, 15));

    Text* t = Text::create("Hello", "no_such_font.ttf", 30);
    EXPECT_EQ(t->getString(), "Hello");
    t->setString("Bye");
    EXPECT_EQ(t->getString(), "Bye");
    // Either outcome is accepted for a missing font, but a renderer that does exist must follow
    // `setString`.
    if (t->getVirtualRenderer()) {
        EXPECT_EQ(t->getVirtualRenderer()->getString(), "Bye");
    }
}
