// The node tree: order, lookup, conversion under anchors, scales and rotations, opacity.
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/testing/Harness.h"

using namespace engine;
using engine::testing::Harness;

// Checks trees of bare nodes, then a scene change and the visible area, against numbers small
// enough to work out by hand. What create returns has its one reference held by the autorelease
// pool, which drains at the end of a frame, so a parent, the director or a retain has to hold
// whatever is still used after h.step(). Tests that pass no frame are done with their nodes before
// the pool lets go.
TEST(Node, ChildrenSortByZThenArrival) {
    Harness h;
    Node* p = Node::create();
    Node* a = Node::create();
    Node* b = Node::create();
    Node* c = Node::create();
    p->addChild(a, 1, 10);
    p->addChild(b, 0, "b");
    p->addChild(c, 1);
    const auto& kids = p->getChildren();
    ASSERT_EQ(kids.size(), 3u);
    EXPECT_EQ(kids[0], b);
    EXPECT_EQ(kids[1], a);
    EXPECT_EQ(kids[2], c);
    EXPECT_EQ(p->getChildByTag(10), a);
    EXPECT_EQ(p->getChildByName("b"), b);
    p->reorderChild(b, 5);
    EXPECT_EQ(p->getChildren().back(), b);
    a->removeFromParent();
    EXPECT_EQ(p->getChildByTag(10), nullptr);
    EXPECT_EQ(a->getParent(), nullptr);
}

TEST(Node, ConversionUnderAnchorScaleAndRotation) {
    Harness h;
    struct Case {
        const char* why;
        Vec2 anchor;
        float scaleX, scaleY, rotation;
        Vec2 local, world;
    } cases[] = {
        {"plain offset", {0, 0}, 1, 1, 0, {10, 0}, {110, 200}},
        {"anchor at the centre shifts the content", {0.5f, 0.5f}, 1, 1, 0, {0, 0}, {80, 180}},
        {"scale about the anchor", {0.5f, 0.5f}, 2, 3, 0, {20, 20}, {100, 200}},
        {"90 degrees clockwise turns +x into -y", {0, 0}, 1, 1, 90, {10, 0}, {100, 190}},
        {"rotation about the anchor", {0.5f, 0.5f}, 1, 1, 180, {0, 0}, {120, 220}},
    };
    // The parent's offset and the node's own put the anchor at (100, 200) in the world. A local
    // point first loses the anchor, (20, 20) for a centred one, is then scaled and turned, and is
    // added to that: in the last case (0, 0) becomes (-20, -20), turns to (20, 20) and lands on
    // (120, 220).
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Node* parent = Node::create();
        parent->setPosition(50, 100);
        Node* n = Node::create();
        n->setContentSize(Size(40, 40));
        n->setAnchorPoint(c.anchor);
        n->setPosition(50, 100);
        n->setScale(c.scaleX, c.scaleY);
        n->setRotation(c.rotation);
        parent->addChild(n);
        Vec2 w = n->convertToWorldSpace(c.local);
        EXPECT_NEAR(w.x, c.world.x, 1e-3);
        EXPECT_NEAR(w.y, c.world.y, 1e-3);
        Vec2 back = n->convertToNodeSpace(w);
        EXPECT_NEAR(back.x, c.local.x, 1e-3);
        EXPECT_NEAR(back.y, c.local.y, 1e-3);
    }
}

TEST(Node, BoundingBoxInParentSpace) {
    Harness h;
    Node* n = Node::create();
    n->setContentSize(Size(70, 70));
    n->setAnchorPoint(Vec2(0.5f, 0.5f));
    n->setPosition(35, 35);
    n->setScale(2);
    // Scaled by 2 about its centre at 35, the node is 140 wide, so its left edge is at 35 - 70 =
    // -35.
    Rect r = n->getBoundingBox();
    EXPECT_FLOAT_EQ(r.origin.x, -35);
    EXPECT_FLOAT_EQ(r.size.width, 140);
}

TEST(Node, OpacityCascadesUnlessTurnedOff) {
    Harness h;
    Node* p = Node::create();
    Node* c = Node::create();
    p->addChild(c);
    p->setOpacity(128);
    c->setOpacity(128);
    // 128 × 128 / 255 is about 64.25, shown as 64.
    EXPECT_EQ(c->getDisplayedOpacity(), 64);
    p->setCascadeOpacityEnabled(false);
    EXPECT_EQ(c->getDisplayedOpacity(), 128);
}

TEST(Node, ReferenceCountingAndAutorelease) {
    Harness h;
    Node* n = Node::create();
    EXPECT_EQ(n->getReferenceCount(), 1u);
    EXPECT_TRUE(AutoreleasePool::getInstance().contains(n));
    n->retain();
    h.step(); // the pool drains at the end of the frame
    EXPECT_EQ(n->getReferenceCount(), 1u);
    Node* child = Node::create();
    n->addChild(child);
    h.step();
    EXPECT_EQ(child->getReferenceCount(), 1u); // held by its parent only
    n->release();
}

TEST(Director, ReplaceSceneDestroysTheOldSceneOnTheNextFrame) {
    Harness h;
    struct Watched : Scene {
        bool* destroyed;
        ~Watched() override { *destroyed = true; }
    };
    bool destroyed = false;
    // Watched has no create that builds its own type, so the steps are done by hand; autorelease
    // hands the first reference to the pool, so no release is due here.
    auto* first = new Watched();
    first->init();
    first->destroyed = &destroyed;
    first->autorelease();
    Director::getInstance()->runWithScene(first);
    Scene* second = Scene::create();
    Director::getInstance()->replaceScene(second);
    // replaceScene only notes the new scene; the swap and the end of the old one both happen in
    // the step that follows.
    EXPECT_EQ(Director::getInstance()->getRunningScene(), first);
    h.step();
    EXPECT_EQ(Director::getInstance()->getRunningScene(), second);
    EXPECT_TRUE(destroyed);
    EXPECT_TRUE(second->isRunning());
}

TEST(GLView, CropToFillVisibleArea) {
    // The scale is the larger of the two ratios. For 540 × 960 they are 0.8438 and 0.8451, so the
    // height fits, 540 / 0.8451 gives 639 points of width and the origin is (640 - 639) / 2 = 0.5.
    struct Case {
        Size frame;
        Size visible;
        Vec2 origin;
    } cases[] = {
        {{640, 1136}, {640, 1136}, {0, 0}},
        {{540, 960}, {540 / (960.0f / 1136), 1136}, {(640 - 540 / (960.0f / 1136)) / 2, 0}},
        {{640, 960}, {640, 960}, {0, 88}}, // a wider screen loses the top and bottom
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame.width);
        engine::testing::HarnessOptions o;
        o.frameSize = c.frame;
        Harness h(o);
        Director* d = Director::getInstance();
        EXPECT_NEAR(d->getVisibleSize().width, c.visible.width, 0.01);
        EXPECT_NEAR(d->getVisibleSize().height, c.visible.height, 0.01);
        EXPECT_NEAR(d->getVisibleOrigin().x, c.origin.x, 0.01);
        EXPECT_NEAR(d->getVisibleOrigin().y, c.origin.y, 0.01);
        // The frame's centre is the design centre.
        Vec2 mid = d->getOpenGLView()->frameToDesign(Vec2(c.frame.width / 2, c.frame.height / 2));
        EXPECT_NEAR(mid.x, 320, 0.01);
        EXPECT_NEAR(mid.y, 568, 0.01);
    }
}
