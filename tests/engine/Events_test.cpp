// Touch ordering and swallowing, keys, custom events, and listeners changed during dispatch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/testing/Harness.h"

using namespace engine;
using engine::testing::Harness;

namespace {

// Checks which listeners receive touches, keys and custom events, and in what order. Most tests
// register listeners from recorder(), which append "name:phase" to the fixture's log, then send
// input through the harness and compare the whole log, so a missing, extra or misplaced call fails
// alike. Other tests use handlers of their own to change nodes and listeners in the middle of a
// delivery or to read the data an event carries.
struct EventsFixture : ::testing::Test {
    Harness h;
    Scene* scene = nullptr;
    std::vector<std::string> log;
    void SetUp() override {
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
    }
    EventDispatcher* dispatcher() { return Director::getInstance()->getEventDispatcher(); }
    // The claim value is what the began handler returns, and so decides whether the later phases
    // arrive. The handlers copy the name but hold a pointer to the fixture, whose log they write
    // to.
    EventListenerTouchOneByOne* recorder(const std::string& name, bool claim, bool swallow) {
        auto* l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(swallow);
        l->onTouchBegan = [this, name, claim](Touch*, Event*) {
            log.push_back(name + ":began");
            return claim;
        };
        l->onTouchMoved = [this, name](Touch*, Event*) { log.push_back(name + ":moved"); };
        l->onTouchEnded = [this, name](Touch*, Event*) { log.push_back(name + ":ended"); };
        l->onTouchCancelled = [this, name](Touch*, Event*) { log.push_back(name + ":cancelled"); };
        return l;
    }
};

} // namespace

TEST_F(EventsFixture, FrontMostSceneGraphListenerFirstAndSwallowing) {
    Node* back = Node::create();
    Node* front = Node::create();
    Node* frontChild = Node::create();
    scene->addChild(front, 2);
    scene->addChild(back, 1);
    front->addChild(frontChild, -1); // drawn before its parent, so behind it
    // Registered in the order back, child, front, which differs from the expected order, so the
    // result must come from the position in the scene and not from registration.
    dispatcher()->addEventListenerWithSceneGraphPriority(recorder("back", true, false), back);
    dispatcher()->addEventListenerWithSceneGraphPriority(recorder("child", true, false), frontChild);
    dispatcher()->addEventListenerWithSceneGraphPriority(recorder("front", true, false), front);
    h.tap(Vec2(1, 1));
    // The end of the touch reaches the claiming listeners in the same front-to-back order as its
    // beginning.
    std::vector<std::string> expected = {"front:began", "child:began", "back:began",
                                         "front:ended", "child:ended", "back:ended"};
    EXPECT_EQ(log, expected);

    log.clear();
    Node* top = Node::create();
    scene->addChild(top, 3);
    // The three earlier listeners are still registered, but this one lies in front of them and
    // both claims and swallows, so none of them sees any phase.
    dispatcher()->addEventListenerWithSceneGraphPriority(recorder("top", true, true), top);
    h.touchDown(Vec2(1, 1));
    h.touchMove(Vec2(2, 2));
    h.touchUp(Vec2(2, 2));
    expected = {"top:began", "top:moved", "top:ended"};
    EXPECT_EQ(log, expected);
}

TEST_F(EventsFixture, ListenerThatDoesNotClaimGetsNoMoveOrEnd) {
    Node* n = Node::create();
    scene->addChild(n);
    // The handler returns false, so the drag's moves and its end must not reach the listener, even
    // though it is set to swallow.
    dispatcher()->addEventListenerWithSceneGraphPriority(recorder("n", false, true), n);
    h.drag(Vec2(0, 0), Vec2(10, 10));
    std::vector<std::string> expected = {"n:began"};
    EXPECT_EQ(log, expected);
}

TEST_F(EventsFixture, FixedPrioritiesAroundTheSceneGraph) {
    Node* n = Node::create();
    scene->addChild(n);
    // A negative priority runs before the scene graph listeners and a positive one after them.
    // Registration again follows another order than the expected one.
    dispatcher()->addEventListenerWithFixedPriority(recorder("after", true, false), 5);
    dispatcher()->addEventListenerWithSceneGraphPriority(recorder("graph", true, false), n);
    dispatcher()->addEventListenerWithFixedPriority(recorder("before", true, false), -5);
    h.touchDown(Vec2(0, 0));
    // Compared while the touch is still down, so the log holds only the first phase.
    std::vector<std::string> expected = {"before:began", "graph:began", "after:began"};
    EXPECT_EQ(log, expected);
    h.touchUp(Vec2(0, 0));
}

TEST_F(EventsFixture, ListenersOfNodesOutsideTheSceneAreSilent) {
    Node* n = Node::create();
    scene->addChild(n);
    dispatcher()->addEventListenerWithSceneGraphPriority(recorder("n", true, true), n);
    // Removal drops the scene's reference; this one keeps the node alive until it is added again,
    // and may be released only then.
    n->retain();
    n->removeFromParent();
    h.tap(Vec2(0, 0));
    // The listener stays registered while its node is outside the scene and works again once the
    // node returns, with no second registration.
    EXPECT_TRUE(log.empty());
    scene->addChild(n);
    n->release();
    h.tap(Vec2(0, 0));
    // One beginning and one end from the second tap.
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(EventsFixture, HandlerMayRemoveItsOwnNodeAndAddListeners) {
    Node* window = Node::create();
    scene->addChild(window, 10);
    auto* l = EventListenerTouchOneByOne::create();
    l->setSwallowTouches(true);
    l->onTouchBegan = [](Touch*, Event*) { return true; };
    // Captures by reference, which holds because both taps happen inside this function. After the
    // removal the window pointer must not be used again.
    l->onTouchEnded = [&](Touch*, Event*) {
        log.push_back("close");
        // The window closes from its own button handler and another listener appears.
        window->removeFromParent();
        dispatcher()->addEventListenerWithFixedPriority(recorder("late", true, false), 1);
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(l, window);
    h.tap(Vec2(0, 0));
    h.step();
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    h.tap(Vec2(0, 0));
    // The listener added while the first tap was being delivered must not hear of that tap; it
    // appears only with the second one, when the closed window no longer swallows it.
    std::vector<std::string> expected = {"close", "late:began", "late:ended"};
    EXPECT_EQ(log, expected);
}

TEST_F(EventsFixture, CopiesOfAListenerServeSeveralNodes) {
    // The prototype itself is never registered; each node gets its own clone with the same
    // handlers and swallow setting.
    auto* proto = recorder("cell", true, true);
    for (int i = 0; i < 3; ++i) {
        Node* n = Node::create();
        scene->addChild(n);
        dispatcher()->addEventListenerWithSceneGraphPriority(proto->clone(), n);
    }
    h.tap(Vec2(0, 0));
    std::vector<std::string> expected = {"cell:began", "cell:ended"};
    EXPECT_EQ(log, expected); // swallowed by the front-most copy
}

TEST_F(EventsFixture, TouchLocationsAreKept) {
    Node* n = Node::create();
    scene->addChild(n);
    auto* l = EventListenerTouchOneByOne::create();
    Vec2 start, end;
    l->onTouchBegan = [](Touch*, Event*) { return true; };
    // The start location must survive the move to the end point, so the handler reads both values
    // only when the touch ends.
    l->onTouchEnded = [&](Touch* t, Event*) {
        start = t->getStartLocation();
        end = t->getLocation();
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(l, n);
    h.drag(Vec2(10, 20), Vec2(50, 60));
    EXPECT_EQ(start, Vec2(10, 20));
    EXPECT_EQ(end, Vec2(50, 60));
}

TEST_F(EventsFixture, KeysAndCustomEvents) {
    Node* n = Node::create();
    scene->addChild(n);
    auto* keys = EventListenerKeyboard::create();
    std::vector<int> released;
    keys->onKeyReleased = [&](KeyCode k, Event*) { released.push_back(int(k)); };
    dispatcher()->addEventListenerWithSceneGraphPriority(keys, n);
    h.pressBack();
    h.pressMenu();
    // Compared as plain numbers and in order, so changed key values fail here too.
    EXPECT_EQ(released, (std::vector<int>{6, 15}));

    std::vector<intptr_t> got;
    // The pointer carries a small integer and points to nothing, so no one has to free it.
    dispatcher()->addCustomEventListener("DC_AP",
                                         [&](EventCustom* e) { got.push_back(intptr_t(e->getUserData())); });
    dispatcher()->addCustomEventListener("DC_AP", [&](EventCustom* e) {
        got.push_back(-intptr_t(e->getUserData()));
        dispatcher()->removeCustomEventListeners("DC_AP"); // removal from inside a delivery
    });
    // The first event reaches both handlers, giving 3 and then -3, and the second handler removes
    // them both. The 4 therefore finds no listener, just like the name that never had one.
    dispatcher()->dispatchCustomEvent("DC_AP", reinterpret_cast<void*>(intptr_t(3)));
    dispatcher()->dispatchCustomEvent("DC_AP", reinterpret_cast<void*>(intptr_t(4)));
    dispatcher()->dispatchCustomEvent("nobody", nullptr);
    EXPECT_EQ(got, (std::vector<intptr_t>{3, -3}));
}
