// Input and lifecycle through SDL's real event path: events pushed onto SDL's queue (as the
// mouse, fingers, keys and the window system would) and input scripts, translated by the
// platform into engine touches, keys and application hooks.
#include <fstream>
#include <sstream>

#include "PlatformFixture.h"
#include "engine/ui/Widget.h"
#include "sdl/ScriptPlayer.h"

using namespace platform_test;

namespace {

/// Everything the engine delivered to a full-screen listener.
struct Recorder {
    struct TouchRecord {
        int id;
        char phase; // 'b', 'm', 'e'
        Vec2 at;
    };
    std::vector<TouchRecord> touches;
    std::vector<int> pressed, released;
    int clicks = 0, hiddenClicks = 0;

    int count(char phase) const {
        int n = 0;
        for (auto& t : touches)
            n += t.phase == phase;
        return n;
    }
    const TouchRecord* last(char phase) const {
        for (auto it = touches.rbegin(); it != touches.rend(); ++it)
            if (it->phase == phase) return &*it;
        return nullptr;
    }
};

Scene* recordingScene(Recorder& rec) {
    Scene* s = Scene::create();
    auto* touch = EventListenerTouchOneByOne::create();
    touch->onTouchBegan = [&rec](Touch* t, Event*) {
        rec.touches.push_back({t->getId(), 'b', t->getLocation()});
        return true;
    };
    touch->onTouchMoved = [&rec](Touch* t, Event*) {
        rec.touches.push_back({t->getId(), 'm', t->getLocation()});
    };
    touch->onTouchEnded = [&rec](Touch* t, Event*) {
        rec.touches.push_back({t->getId(), 'e', t->getLocation()});
    };
    s->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touch, s);
    auto* keys = EventListenerKeyboard::create();
    keys->onKeyPressed = [&rec](KeyCode k, Event*) { rec.pressed.push_back(int(k)); };
    keys->onKeyReleased = [&rec](KeyCode k, Event*) { rec.released.push_back(int(k)); };
    s->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, s);
    return s;
}

// Two widgets of the same name: a hidden one first, then the visible one.
Scene* widgetScene(Recorder& rec) {
    Scene* s = recordingScene(rec);
    auto add = [&](Vec2 at, bool visible, int* counter) {
        ui::Widget* w = ui::Widget::create();
        w->setName("btGo");
        w->setContentSize(Size(80, 40));
        w->setPosition(at);
        w->setTouchEnabled(true);
        w->setVisible(visible);
        w->addClickEventListener([counter](Ref*) { ++*counter; });
        s->addChild(w);
    };
    add(Vec2(100, 100), false, &rec.hiddenClicks);
    add(Vec2(400, 700), true, &rec.clicks);
    ui::Widget* lone = ui::Widget::create();
    lone->setName("btHidden");
    lone->setVisible(false);
    s->addChild(lone);
    return s;
}

} // namespace

TEST_F(PlatformTest, ScriptTouchesAndKeysArriveInDesignPoints) {
    // A half-size surface: design points go to pixels and back through the crop-to-fill mapping.
    Recorder rec;
    start(
        320, 568, [&] { return recordingScene(rec); }, Size(640, 1136));
    std::istringstream script("# a tap, a drag over 0.1 s and the two keys\n"
                              "tap 100 200\n"
                              "drag 40 60 240 60 0.1\n"
                              "wait 0.5\n"
                              "key back\n"
                              "key menu\n");
    const double before = Director::getInstance()->getTotalTime();
    sdl::ScriptPlayer player(*platform);
    ASSERT_EQ(player.run(script, "test"), 0);

    ASSERT_EQ(rec.count('b'), 2);
    EXPECT_EQ(rec.touches[0].at, Vec2(100, 200));
    EXPECT_EQ(rec.touches[1].phase, 'e');
    EXPECT_EQ(rec.touches[1].at, Vec2(100, 200));
    EXPECT_EQ(rec.touches[2].at, Vec2(40, 60));
    EXPECT_EQ(rec.count('m'), 6); // one move per frame of the drag
    EXPECT_EQ(rec.last('m')->at, Vec2(240, 60));
    EXPECT_EQ(rec.last('e')->at, Vec2(240, 60));
    for (auto& t : rec.touches)
        EXPECT_EQ(t.id, 0); // the mouse is touch 0
    EXPECT_EQ(rec.pressed, (std::vector<int>{6, 15}));
    EXPECT_EQ(rec.released, (std::vector<int>{6, 15}));
    EXPECT_NEAR(Director::getInstance()->getTotalTime() - before, 0.6,
                1e-6); // the drag's frames and the wait
}

TEST_F(PlatformTest, FingersAreTouchesOfTheirOwn) {
    Recorder rec;
    start(
        320, 568, [&] { return recordingScene(rec); }, Size(640, 1136));
    platform->pushFinger(77, Vec2(100, 100), 0);
    platform->pushFinger(91, Vec2(300, 500), 0);
    platform->pushMouseButton(Vec2(600, 1000), true);
    platform->processEvents();
    EXPECT_EQ(Director::getInstance()->getEventDispatcher()->activeTouchCount(), 3u);
    platform->pushFinger(77, Vec2(120, 100), 1);
    platform->pushFinger(77, Vec2(120, 100), 2);
    platform->pushFinger(91, Vec2(300, 500), 2);
    platform->pushFinger(5, Vec2(1, 1), 2); // a finger that never went down is ignored
    platform->pushMouseButton(Vec2(600, 1000), false);
    platform->processEvents();
    EXPECT_EQ(Director::getInstance()->getEventDispatcher()->activeTouchCount(), 0u);
    ASSERT_EQ(rec.touches.size(), 7u);
    EXPECT_EQ(rec.touches[0].id, 1);
    EXPECT_EQ(rec.touches[1].id, 2);
    EXPECT_EQ(rec.touches[2].id, 0);
    EXPECT_TRUE(rec.touches[0].at.fuzzyEquals(Vec2(100, 100), 0.01f));
    EXPECT_TRUE(rec.touches[3].at.fuzzyEquals(Vec2(120, 100), 0.01f));
    EXPECT_EQ(rec.touches[3].id, 1);
}

TEST_F(PlatformTest, KeysBecomeTheGamesCodes) {
    Recorder rec;
    start(64, 64, [&] { return recordingScene(rec); });
    using K = KeyCode;
    const struct {
        sdl::PhysicalKey key;
        int code; // 0: nothing reaches the game
    } cases[] = {
        {sdl::PhysicalKey::ESCAPE, 6},
        {sdl::PhysicalKey::AC_BACK, 6}, // desktop and Android back
        {sdl::PhysicalKey::MENU, 15},
        {sdl::PhysicalKey::APPLICATION, 15},
        {sdl::PhysicalKey::F1, 15},
        {sdl::PhysicalKey::F11, 0}, // full screen is the platform's own
        // Playing without a pointer: the arrows and W A S D alike, Tab, the hint, pause, props.
        {sdl::PhysicalKey::LEFT, int(K::KEY_LEFT_ARROW)},
        {sdl::PhysicalKey::A, int(K::KEY_LEFT_ARROW)},
        {sdl::PhysicalKey::RIGHT, int(K::KEY_RIGHT_ARROW)},
        {sdl::PhysicalKey::D, int(K::KEY_RIGHT_ARROW)},
        {sdl::PhysicalKey::UP, int(K::KEY_UP_ARROW)},
        {sdl::PhysicalKey::W, int(K::KEY_UP_ARROW)},
        {sdl::PhysicalKey::DOWN, int(K::KEY_DOWN_ARROW)},
        {sdl::PhysicalKey::S, int(K::KEY_DOWN_ARROW)},
        {sdl::PhysicalKey::TAB, int(K::KEY_TAB)},
        {sdl::PhysicalKey::H, int(K::KEY_H)},
        {sdl::PhysicalKey::P, int(K::KEY_P)},
        {sdl::PhysicalKey::NUM1, int(K::KEY_1)},
        {sdl::PhysicalKey::NUM4, int(K::KEY_4)},
        // The other letters are themselves.
        {sdl::PhysicalKey::Y, int(K::KEY_Y)},
        {sdl::PhysicalKey::Z, int(K::KEY_Z)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.key));
        rec.released.clear();
        platform->pushKey(c.key, true);
        platform->pushKey(c.key, false);
        platform->processEvents();
        EXPECT_EQ(rec.released, c.code ? std::vector<int>{c.code} : std::vector<int>{});
    }
}

// The right mouse button makes touches of its own, which reach only a listener that takes them;
// letters and the modifier keys held with them reach the game (the editor's Ctrl+Z).
TEST_F(PlatformTest, TheRightButtonAndModifierKeysReachTheListenersThatAskForThem) {
    struct Seen {
        std::vector<std::pair<char, TouchButton>> touches;
        std::vector<std::pair<int, unsigned>> keys;
    };
    Seen any, leftOnly;
    start(
        320, 568,
        [&] {
            Scene* s = Scene::create();
            auto* front = EventListenerTouchOneByOne::create();
            front->setTakesOtherButtons(true);
            front->onTouchBegan = [&](Touch* t, Event*) {
                any.touches.push_back({'b', t->getButton()});
                return false; // passes it on, so the one behind sees what it is given
            };
            s->getEventDispatcher()->addEventListenerWithFixedPriority(front, -1);
            auto* back = EventListenerTouchOneByOne::create();
            back->onTouchBegan = [&](Touch* t, Event*) {
                leftOnly.touches.push_back({'b', t->getButton()});
                return true;
            };
            back->onTouchEnded = [&](Touch* t, Event*) { leftOnly.touches.push_back({'e', t->getButton()}); };
            s->getEventDispatcher()->addEventListenerWithSceneGraphPriority(back, s);
            auto* keys = EventListenerKeyboard::create();
            keys->onKeyReleased = [&](KeyCode k, Event* e) {
                any.keys.push_back({int(k), static_cast<EventKeyboard*>(e)->getModifiers()});
            };
            s->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, s);
            return s;
        },
        Size(640, 1136));
    std::istringstream script("tap 100 200 right\n"
                              "drag 100 200 300 200 0.05 right\n"
                              "tap 100 200\n"
                              "tap 100 200 middle\n"
                              "key ctrl+z\n"
                              "key ctrl+shift+z\n"
                              "key ctrl+y\n"
                              "key z\n"
                              "key gui+z\n");
    sdl::ScriptPlayer player(*platform);
    ASSERT_EQ(player.run(script, "test"), 0);
    using B = TouchButton;
    EXPECT_EQ(any.touches,
              (std::vector<std::pair<char, B>>{
                  {'b', B::SECONDARY}, {'b', B::SECONDARY}, {'b', B::PRIMARY}, {'b', B::MIDDLE}}));
    EXPECT_EQ(leftOnly.touches, (std::vector<std::pair<char, B>>{{'b', B::PRIMARY}, {'e', B::PRIMARY}}));
    const int z = int(KeyCode::KEY_Z), y = int(KeyCode::KEY_Y);
    EXPECT_EQ(any.keys, (std::vector<std::pair<int, unsigned>>{{z, KEYMOD_CTRL},
                                                               {z, KEYMOD_CTRL | KEYMOD_SHIFT},
                                                               {y, KEYMOD_CTRL},
                                                               {z, KEYMOD_NONE},
                                                               {z, KEYMOD_GUI}}));

    // One mouse touch at a time: the right button pressed while the left is down does nothing,
    // and only the left one's release ends the touch.
    leftOnly.touches.clear();
    any.touches.clear();
    platform->pushMouseButton(Vec2(50, 50), true);
    platform->pushMouseButton(Vec2(50, 50), true, B::SECONDARY);
    platform->pushMouseButton(Vec2(50, 50), false, B::SECONDARY);
    platform->processEvents();
    EXPECT_EQ(Director::getInstance()->getEventDispatcher()->activeTouchCount(), 1u);
    platform->pushMouseButton(Vec2(50, 50), false);
    platform->processEvents();
    EXPECT_EQ(Director::getInstance()->getEventDispatcher()->activeTouchCount(), 0u);
    EXPECT_EQ(any.touches.size(), 1u);
}

// A game controller's buttons, triggers and stick reach the game as the keys they stand for,
// through SDL's controller events (no device is needed to send them).
TEST_F(PlatformTest, GamepadButtonsAndTheStickBecomeKeys) {
    Recorder rec;
    start(64, 64, [&] { return recordingScene(rec); });
    using K = KeyCode;
    using B = sdl::PadButton;
    const struct {
        B button;
        K key;
        const char* why;
    } cases[] = {
        {B::A, K::KEY_ENTER, "picks up and presses"},
        {B::B, K::KEY_BACK, "back"},
        {B::X, K::KEY_H, "the hint"},
        {B::START, K::KEY_P, "pause"},
        {B::LEFT_SHOULDER, K::KEY_1, "the first prop"},
        {B::RIGHT_SHOULDER, K::KEY_2, "the second prop"},
        {B::LEFT_TRIGGER, K::KEY_3, "a trigger, an axis, is the third"},
        {B::RIGHT_TRIGGER, K::KEY_4, "and the fourth"},
        {B::DPAD_UP, K::KEY_UP_ARROW, "the pad's arrows"},
        {B::DPAD_RIGHT, K::KEY_RIGHT_ARROW, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        rec.pressed.clear();
        rec.released.clear();
        platform->pushPadButton(c.button, true);
        platform->pushPadButton(c.button, false);
        platform->processEvents();
        EXPECT_EQ(rec.pressed, std::vector<int>{int(c.key)});
        EXPECT_EQ(rec.released, std::vector<int>{int(c.key)});
    }
    // The stick: past half way is an arrow held, the way back lets it go, a small wobble is nothing.
    rec.pressed.clear();
    rec.released.clear();
    for (auto [x, y] : {std::pair{0.9f, 0.0f}, {0.7f, 0.1f}, {0.1f, 0.0f}, {0.0f, -0.9f}, {0.0f, 0.0f}}) {
        platform->pushPadStick(x, y);
        platform->processEvents();
    }
    EXPECT_EQ(rec.pressed, (std::vector<int>{int(K::KEY_RIGHT_ARROW), int(K::KEY_UP_ARROW)}));
    EXPECT_EQ(rec.released, (std::vector<int>{int(K::KEY_RIGHT_ARROW), int(K::KEY_UP_ARROW)}));
}

TEST_F(PlatformTest, WindowAndAppEventsCallTheLifecycleHooksOnce) {
    start(64, 64, nullptr);
    const struct {
        std::vector<sdl::SystemEvent> events;
        int background, foreground;
    } cases[] = {
        {{sdl::SystemEvent::MINIMIZED}, 1, 0},
        {{sdl::SystemEvent::MINIMIZED, sdl::SystemEvent::WILL_ENTER_BACKGROUND}, 1, 0}, // already there
        {{sdl::SystemEvent::MINIMIZED, sdl::SystemEvent::RESTORED}, 1, 1},
        {{sdl::SystemEvent::RESTORED}, 0, 0}, // restoring a window that was never minimised
        {{sdl::SystemEvent::WILL_ENTER_BACKGROUND, sdl::SystemEvent::DID_ENTER_FOREGROUND}, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.events.size());
        app->backgroundCnt = app->foregroundCnt = 0;
        for (auto e : c.events)
            platform->pushSystemEvent(e);
        platform->processEvents();
        EXPECT_EQ(app->backgroundCnt, c.background);
        EXPECT_EQ(app->foregroundCnt, c.foreground);
        if (platform->isInBackground()) {
            // No game time passes while minimised.
            const double t = Director::getInstance()->getTotalTime();
            EXPECT_TRUE(platform->stepFrame());
            EXPECT_EQ(Director::getInstance()->getTotalTime(), t);
            platform->pushSystemEvent(sdl::SystemEvent::RESTORED);
            platform->processEvents();
        }
    }
    platform->pushSystemEvent(sdl::SystemEvent::QUIT);
    EXPECT_FALSE(platform->stepFrame());
    EXPECT_TRUE(platform->isQuitRequested());
}

TEST_F(PlatformTest, TapwTapsOnlyVisibleWidgets) {
    Recorder rec;
    start(
        320, 568, [&] { return widgetScene(rec); }, Size(640, 1136));
    platform->stepFrame();
    std::istringstream script("tapw btGo\n");
    sdl::ScriptPlayer player(*platform);
    EXPECT_EQ(player.run(script, "widgets"), 0);
    EXPECT_EQ(rec.clicks, 1);
    EXPECT_EQ(rec.hiddenClicks, 0);
}

TEST_F(PlatformTest, BadScriptLinesStopWithStatusTwoAndTheirLine) {
    Recorder rec;
    start(64, 64, [&] { return widgetScene(rec); });
    const struct {
        const char* script;
        int status;
        const char* logged; // "" = nothing wrong
        bool quit;
    } cases[] = {
        {"wait 0.1\nfly 3\n", 2, "s:2: unknown command \"fly\"", false},
        {"tap 1\n", 2, "s:1: tap takes two numbers", false},
        {"tap 1 y\n", 2, "s:1: tap takes two numbers", false},
        {"wait -1\n", 2, "s:1: wait takes one number", false},
        {"drag 1 2 3\n", 2, "s:1: drag takes", false},
        {"\n\ntapw btNowhere\n", 2, "s:3: no visible widget named \"btNowhere\"", false},
        {"tapw btHidden\n", 2, "s:1: no visible widget named \"btHidden\"", false},
        {"key home\n", 2, "s:1: key takes back, escape, menu, left", false},
        {"pad z\n", 2, "s:1: pad takes a, b, x", false},
        {"shot /nonexistent-folder/x.png\n", 2, "s:1: cannot write the screenshot", false},
        {"shot /dev/full\n", 2, "s:1: cannot write the screenshot /dev/full", false}, // a full disk
        // Durations are bounded: a huge wait used to return at once, a long one to run for hours.
        {"wait 1e18\n", 2, "s:1: wait takes one number of seconds, 0 to 86400", false},
        {"wait 1e7\n", 2, "s:1: wait takes one number of seconds, 0 to 86400", false},
        {"wait 86400.5\n", 2, "s:1: wait takes", false},
        {"drag 1 2 3 4 1e300\n", 2,
         "s:1: drag takes X1 Y1 X2 Y2 and optionally the seconds it lasts, 0 to 86400", false},
        {"drag 1 2 3 4 -0.5\n", 2, "s:1: drag takes", false},
        {"drag 1 2 3 4 0.05\nwait 0\n", 0, "", false},
        {"resize 64\n", 2, "s:1: resize takes a width and a height in whole pixels (1 to 16384)", false},
        {"resize 0 64\n", 2, "s:1: resize takes", false},
        {"resize 64.5 64\n", 2, "s:1: resize takes", false},
        {"resize 16385 64\n", 2, "s:1: resize takes", false},
        {"resize 96 64\nwait 0\n", 0, "", false},
        {"# a comment\n   \nwait 0.05 # and another\n", 0, "", false},
        {"quit\nfly\n", 0, "", true}, // nothing after quit is read
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        logLines().clear();
        std::istringstream in(c.script);
        sdl::ScriptPlayer player(*platform);
        EXPECT_EQ(player.run(in, "s"), c.status);
        EXPECT_EQ(player.isQuit(), c.quit);
        if (*c.logged)
            EXPECT_TRUE(logHas(c.logged));
        else
            EXPECT_FALSE(logHas("Script:"));
    }
}

// A script whose stream fails mid-read (here: a folder opened as a file) is a script error.
TEST_F(PlatformTest, AScriptThatCannotBeReadIsRefused) {
    start(64, 64, [] { return Scene::create(); });
    std::ifstream folder(tmp);
    sdl::ScriptPlayer player(*platform);
    EXPECT_EQ(player.run(folder, tmp), sdl::ScriptPlayer::BAD_SCRIPT);
    EXPECT_TRUE(logHas("cannot read the script"));
}

TEST_F(PlatformTest, ResizingTheWindowRecomputesTheVisibleArea) {
    // A real (hidden) window on SDL's dummy video driver, drawn by the software renderer.
    sdl::PlatformConfig c = dummyWindow();
    c.windowWidth = 180;
    c.windowHeight = 320;
    platform = std::make_unique<sdl::Platform>(c);
    if (!platform->init()) GTEST_SKIP() << "no window can be opened here";
    app = std::make_unique<TestApp>();
    app->design = Size(640, 1136);
    ASSERT_TRUE(platform->launch(*app));
    GLView* view = Director::getInstance()->getOpenGLView();
    ASSERT_EQ(view, platform->view());
    EXPECT_EQ(view->getViewName(), "MerryDen");
    EXPECT_EQ(view->getFrameSize(), Size(180, 320));

    // Wider than 3:4: the game shows what a 3:4 screen shows, with bands beside it.
    platform->resizeWindow(320, 320);
    EXPECT_TRUE(platform->stepFrame());
    EXPECT_EQ(view->getFrameSize(), Size(320, 320));
    EXPECT_EQ(view->getGameArea(), Rect(40, 0, 240, 320));
    EXPECT_NEAR(Director::getInstance()->getVisibleSize().width, 640, 0.01);
    EXPECT_NEAR(Director::getInstance()->getVisibleSize().height, 1136 - 2 * 141.333f, 0.01);
    EXPECT_TRUE(Director::getInstance()->getVisibleOrigin().fuzzyEquals(Vec2(0, 141.333f), 0.01f));

    // A tap in the middle of the square window is the middle of the design; one in a band
    // reaches nothing.
    Recorder rec;
    Director::getInstance()->replaceScene(recordingScene(rec));
    EXPECT_TRUE(platform->stepFrame());
    platform->pushMouseButton(Vec2(320, 568), true);
    platform->pushMouseButton(Vec2(320, 568), false);
    platform->pushMouseButton(Vec2(-40, 568), true);
    platform->pushMouseButton(Vec2(-40, 568), false);
    platform->processEvents();
    ASSERT_EQ(rec.count('b'), 1);
    EXPECT_TRUE(rec.touches[0].at.fuzzyEquals(Vec2(320, 568), 2));
    EXPECT_EQ(rec.count('e'), 1);

    // A window dragged to a sliver has less than a pixel of game area: the frame is drawn (the
    // backdrop's cover of it once divided by a width of 0).
    for (const auto& [w, h] : {std::pair{4096, 1}, std::pair{1, 4096}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        platform->resizeWindow(w, h);
        EXPECT_TRUE(platform->stepFrame());
        capture();
        EXPECT_EQ(frameW * frameH, 4096);
    }

    // Back to a phone shape: crop-to-fill over the whole window again.
    platform->resizeWindow(180, 320);
    EXPECT_TRUE(platform->stepFrame());
    EXPECT_EQ(view->getGameArea(), Rect(0, 0, 180, 320));
    EXPECT_NEAR(Director::getInstance()->getVisibleOrigin().x, (640 - 180 / (320 / 1136.0f)) / 2, 0.01);
}

TEST_F(PlatformTest, RealTimeRunsWholeStepsClampedAndPacedToTheAnimationInterval) {
    // A window (dummy driver, no vsync) on a clock the test moves. Game time runs in whole steps
    // of 1/60 s, as offscreen: a frame a little off 1/60 s is one step, a short frame waits for
    // the next, a long stall reaches the game as at most 0.1 s, and a quick frame is topped up
    // to the animation interval.
    sdl::PlatformConfig c = dummyWindow();
    platform = std::make_unique<sdl::Platform>(c);
    if (!platform->init()) GTEST_SKIP() << "no window can be opened here";
    double now = 100;
    std::vector<double> sleeps;
    // The waits are recorded but take no time here: each frame's real time is the test's.
    platform->setClock([&] { return now; }, [&](double s) { sleeps.push_back(s); });
    Node* mover = nullptr;
    app = std::make_unique<TestApp>();
    app->design = Size(640, 1136);
    app->makeScene = [&] {
        Scene* s = Scene::create();
        mover = Node::create();
        mover->runAction(MoveBy::create(1, Vec2(100, 0)));
        s->addChild(mover);
        return s;
    };
    ASSERT_TRUE(platform->launch(*app));
    Director* d = Director::getInstance();
    d->setAnimationInterval(1.0 / 60);
    const double start = d->getTotalTime();
    const double step = sdl::Platform::VIRTUAL_FRAME;
    struct Frame {
        double seconds; // real time since the last frame
        uint64_t steps; // steps run so far
        const char* why;
    } frames[] = {
        {0.004, 0, "a fast frame runs no step yet, and waits out the rest of 1/60 s"},
        {1.0 / 60 - 0.004, 1, "the rest of the step comes with the next frame"},
        {1.0 / 60 + 0.001, 2, "a little late: still one step"},
        {2.0 / 60, 4, "a dropped frame: two steps, drawn once"},
        {5, 10, "stopped in a debugger: at most 0.1 s, six steps, no jump to the end"},
    };
    const uint64_t before = platform->frameNumber();
    for (const Frame& f : frames) {
        SCOPED_TRACE(f.why);
        now += f.seconds;
        EXPECT_TRUE(platform->runOneFrame());
        EXPECT_EQ(platform->frameNumber() - before, f.steps);
        EXPECT_NEAR(d->getTotalTime() - start, double(f.steps) * step, 1e-4);
    }
    ASSERT_FALSE(sleeps.empty());
    EXPECT_NEAR(sleeps[0], 1.0 / 60, 1e-9);
    EXPECT_NEAR(mover->getPositionX(), 100 * 10 * step, 0.05);

    platform->pushSystemEvent(sdl::SystemEvent::QUIT);
    EXPECT_FALSE(platform->runOneFrame());
}
