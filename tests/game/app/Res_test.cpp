// Frame series from sheets and the shake action.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "TestAssets.h"
#include "app/Comfort.h"
#include "app/Res.h"
#include "app/Shake.h"
#include "board/Random.h"
#include "engine/Actions.h"
#include "engine/Animation.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/testing/Harness.h"

namespace {

// Members are destroyed in reverse order, so the harness is gone before the folder it searches is
// deleted.
class ResTest : public ::testing::Test {
  protected:
    // The folder is still empty when the harness takes its path; tests write their sheets into it
    // afterwards, before they ask Res for frames.
    ResTest() : h(engine::testing::HarnessOptions{{640, 1136}, assets.dir(), ""}) {}
    TestAssets assets; // made before the harness, which puts it on the search path
    engine::testing::Harness h;
};

TEST_F(ResTest, SeriesEndsAtTheFirstMissingNumber) {
    // Number 3 is left out on purpose: counting starts at 1 and stops at the gap, so the series is
    // 1 and 2. The last name lacks the prefix.
    assets.sheet("fx/hit.plist", "fx/hit.png",
                 {"arrow_hit_1.png", "arrow_hit_2.png", "arrow_hit_4.png", "other.png"});
    Res::Frames frames = Res::createFramesWithPList("fx/hit.plist", "arrow_hit_");
    ASSERT_EQ(frames.size(), 2u) << "frame 4 is never reached";
    auto* cache = engine::SpriteFrameCache::getInstance();
    EXPECT_EQ(frames[0], cache->getSpriteFrameByName("arrow_hit_1.png"));
    EXPECT_EQ(frames[1], cache->getSpriteFrameByName("arrow_hit_2.png"));
    EXPECT_EQ(Res::getFirstFrame(frames), frames[0]);

    engine::Sprite* sprite = Res::createSpriteWithFrames(frames);
    ASSERT_NE(sprite, nullptr);
    EXPECT_TRUE(sprite->isFrameDisplayed(frames[0]));
    engine::Animation* animation = Res::createAnimationWithFrames(frames, 0.05f);
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->getFrames(), frames);
    EXPECT_FLOAT_EQ(animation->getDelayPerUnit(), 0.05f);
    EXPECT_EQ(animation->getLoops(), 1u);
}

TEST_F(ResTest, MissingSheetGivesNothing) {
    // No sheet is written here, so the list is empty, and each builder below must answer null
    // instead of an object without frames.
    Res::Frames frames = Res::createFramesWithPList("fx/none.plist", "arrow_hit_");
    EXPECT_TRUE(frames.empty());
    EXPECT_EQ(Res::getFirstFrame(frames), nullptr);
    EXPECT_EQ(Res::createSpriteWithFrames(frames), nullptr);
    EXPECT_EQ(Res::createAnimationWithFrames(frames, 0.1f), nullptr);
    EXPECT_EQ(Res::createAnimateWithFrames(frames, nullptr, 0.1f), nullptr);
    // The named path is tried as well, because a failed build must not leave an entry that later
    // calls under that name would find.
    EXPECT_EQ(Res::createAnimateWithFrames(frames, "xiaotx", 0.1f), nullptr);
    EXPECT_EQ(engine::AnimationCache::getInstance()->getAnimation("xiaotx"), nullptr) << "nothing stored";
}

TEST_F(ResTest, NamedAnimationIsBuiltOnce) {
    // One sheet holds two series of different length, so the frame count, 3 or 1, tells which list
    // an animation was built from.
    assets.sheet("fx/a.plist", "fx/a.png", {"a1.png", "a2.png", "a3.png", "b1.png"});
    Res::Frames three = Res::createFramesWithPList("fx/a.plist", "a");
    Res::Frames one = Res::createFramesWithPList("fx/a.plist", "b");
    engine::Animate* first = Res::createAnimateWithFrames(three, "xiaotx", 0.1f);
    engine::Animate* second = Res::createAnimateWithFrames(one, "xiaotx", 0.3f);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second) << "two actions";
    EXPECT_EQ(first->getAnimation(), second->getAnimation()) << "one cached animation";
    EXPECT_EQ(second->getAnimation()->getFrames().size(), 3u) << "the second frame list is not used";
    // Without a name the cache is bypassed, so this call gets an animation of its own.
    engine::Animate* unnamed = Res::createAnimateWithFrames(one, nullptr, 0.3f);
    ASSERT_NE(unnamed, nullptr);
    EXPECT_NE(unnamed->getAnimation(), first->getAnimation());
}

TEST_F(ResTest, ShakeJittersWithinGrowingBoundsAndPutsTheNodeBack) {
    engine::Scene* scene = engine::Scene::create();
    engine::Director::getInstance()->runWithScene(scene);
    engine::Node* egg = engine::Node::create();
    egg->setPosition(200, 300);
    scene->addChild(egg);
    h.step();

    // A fixed seed repeats the same jitter on each run, so the check that the node moved does not
    // hang on chance.
    seedRand48(7);
    egg->runAction(Shake::create(1.0f, 10.0f, 4.0f));
    double elapsed = 0;
    for (int frame = 0; frame < 30; ++frame) { // half-way
        h.step();
        elapsed += engine::testing::Harness::FRAME;
        float t = float(elapsed);
        // The shake lasts 1 second, so elapsed time equals progress: at 0.25 the node may be off
        // by 2.5 across and 1 up or down. The small margin absorbs float rounding.
        EXPECT_LE(std::abs(egg->getPositionX() - 200), 10.0f * t + 1e-3f);
        EXPECT_LE(std::abs(egg->getPositionY() - 300), 4.0f * t + 1e-3f);
    }
    EXPECT_NE(egg->getPosition(), engine::Vec2(200, 300)) << "it moved";
    // Stopping early must itself restore the position, otherwise the node would stay at its last
    // jittered offset.
    egg->stopAllActions();
    EXPECT_EQ(egg->getPosition(), engine::Vec2(200, 300)) << "stopped half-way: back at the start";

    egg->runAction(Shake::create(1.0f, 10.0f));
    // Running 0.2 seconds past the duration lets the action finish by itself and be removed from
    // the node.
    h.advance(1.2);
    EXPECT_EQ(egg->getPosition(), engine::Vec2(200, 300)) << "ended: back at the start";
    EXPECT_EQ(egg->getNumberOfRunningActions(), 0u);
}

TEST_F(ResTest, ShakeAtProgressZeroAndItsCopies) {
    engine::Node* node = engine::Node::create();
    node->setPosition(5, 6);
    // No node runs this action; the test drives it by hand and holds the reference meanwhile.
    engine::RefPtr<Shake> shake = Shake::create(0.5f, 30.0f);
    shake->startWithTarget(node);
    shake->update(0.0f);
    EXPECT_EQ(node->getPosition(), engine::Vec2(5, 6)) << "no jitter at progress 0";
    shake->update(0.5f);
    shake->stop();
    EXPECT_EQ(node->getPosition(), engine::Vec2(5, 6));

    Shake* copy = shake->clone();
    Shake* back = shake->reverse();
    EXPECT_FLOAT_EQ(copy->getDuration(), 0.5f);
    EXPECT_FLOAT_EQ(back->getDuration(), 0.5f);
    // Same strengths: the same draws give the same offsets.
    engine::Node* a = engine::Node::create();
    engine::Node* b = engine::Node::create();
    copy->startWithTarget(a);
    back->startWithTarget(b);
    seedRand48(3);
    copy->update(1.0f);
    // Seeding again replays the draws the copy used; without it the reversed shake would continue
    // the sequence and land elsewhere.
    seedRand48(3);
    back->update(1.0f);
    EXPECT_EQ(a->getPosition(), b->getPosition());
    // Two shakes that both stood still would also compare equal, so this rules that out.
    EXPECT_NE(a->getPosition(), engine::Vec2(0, 0));
}

// Reduced motion keeps a shaken node still for the shake's time, and the random draws after it
// are the same as with the shake on.
TEST_F(ResTest, ReducedMotionTurnsTheShakeOff) {
    struct Case {
        bool reduced;
        bool moves;
    };
    const Case cases[] = {{false, true}, {true, false}};
    std::vector<long> nextDraw;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reduced ? "reduced motion" : "full motion");
        Comfort::reducedMotion = c.reduced;
        engine::Node* egg = engine::Node::create();
        egg->setPosition(200, 300);
        engine::RefPtr<Shake> shake = Shake::create(1.0f, 10.0f);
        shake->startWithTarget(egg);
        // Both passes start from the same seed, so the draw taken after the four updates matches
        // only if the shake consumed equally many numbers in each mode.
        seedRand48(11);
        bool moved = false;
        for (float t : {0.25f, 0.5f, 0.75f, 1.0f}) {
            shake->update(t);
            // The result accumulates over the steps: with reduced motion a single displaced step
            // is enough to fail the case.
            moved = moved || egg->getPosition() != engine::Vec2(200, 300);
        }
        EXPECT_EQ(moved, c.moves);
        nextDraw.push_back(rand48());
        shake->stop();
        EXPECT_EQ(egg->getPosition(), engine::Vec2(200, 300));
    }
    // The flag is static and outlives the test, so it is cleared for the tests that follow.
    Comfort::reducedMotion = false;
    EXPECT_EQ(nextDraw[0], nextDraw[1]) << "the random sequence goes on the same";
}

} // namespace
