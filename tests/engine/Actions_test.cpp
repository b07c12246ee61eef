// Timing of actions and schedules in virtual time, and changes made from inside callbacks.
#include <gtest/gtest.h>

#include <vector>

#include "engine/engine.h"
#include "engine/testing/Harness.h"

using namespace engine;
using engine::testing::Harness;

namespace {

// Each test gets its own harness and a freshly created scene that is already running before the
// body starts, so nodes added to it are live at once.
struct SceneFixture : ::testing::Test {
    Harness h;
    Scene* scene = nullptr;
    void SetUp() override {
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
    }
    // The caller gets a plain pointer it does not own; the tests stop using it once they remove
    // the node from its parent.
    Node* addNode() {
        Node* n = Node::create();
        scene->addChild(n);
        return n;
    }
};

} // namespace

TEST_F(SceneFixture, CallbackAfterMoveRunsOnTheFrameTheMoveEnds) {
    // Whatever the frame length, the callback fires on the first frame at which 0.15 s has passed.
    struct Case {
        double frame;
        // The duration divided by the frame length, rounded up: 0.15 s at 1/30 s is 4.5 frames, so
        // 5. The exact multiples (9, 3 and 15) are the delicate rows, since 0.15f is slightly more
        // than 0.15 and a strict comparison in double could fire one frame late.
        int expectedFrame;
    } cases[] = {{1.0 / 60, 9}, {1.0 / 30, 5}, {0.05, 3}, {0.01, 15}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        Node* n = addNode();
        // The callback captures the loop counter by reference, so it records the frame being
        // stepped when it fires; -1 means it has not fired.
        int firedAt = -1, frame = 0;
        n->runAction(Sequence::create(
            {MoveBy::create(0.15f, Vec2(30, 0)), CallFunc::create([&] { firedAt = frame; })}));
        // The cap of 40 lies well above the largest expected frame, so a callback that never fires
        // fails the check below and does not hang the loop.
        for (frame = 1; frame <= 40 && firedAt < 0; ++frame)
            h.step(c.frame);
        EXPECT_EQ(firedAt, c.expectedFrame);
        // The move must clamp at its end: five frames of 1/30 s last about 0.167 s, yet x is 30
        // and not 33.
        EXPECT_FLOAT_EQ(n->getPositionX(), 30);
        // The callback refers to locals of this loop pass, so its node goes before they do.
        n->removeFromParent();
    }
}

TEST_F(SceneFixture, SequenceCarriesLeftoverTimeIntoTheNextAction) {
    Node* n = addNode();
    n->runAction(
        Sequence::create({MoveTo::create(0.1f, Vec2(100, 0)), MoveTo::create(0.1f, Vec2(100, 100))}));
    // A single long step: the first move uses 0.1 s and the 0.05 s left over brings y to 50. If
    // the leftover were dropped at the boundary, y would still be 0.
    h.step(0.15); // half way into the second move
    EXPECT_NEAR(n->getPositionX(), 100, 1e-4);
    EXPECT_NEAR(n->getPositionY(), 50, 1e-3);
}

// Durations add up in float for the sequence and in double for its children's starts: the
// last child must still run on the frame the total has passed, whatever the rounding.
TEST_F(SceneFixture, SequenceEndsOnTimeWhateverTheRounding) {
    struct Case {
        std::vector<float> durations;
        // The sum of the durations times 60, for instance 0.7 + 0.1 = 0.8 s gives 48. The last row
        // ends in a zero-length delay, which must be passed through without costing a frame.
        int expectedFrame; // at 60 frames a second
    } cases[] = {
        {{1.0f, 1.0f, 0.8f}, 168}, // the loading screen's logo: fade in, hold, fade out
        {{0.1f, 0.2f, 0.3f}, 36},  {{0.15f, 0.15f, 0.15f, 0.15f}, 36},
        {{0.7f, 0.1f}, 48},        {{2.5f, 0.3f, 0.0f}, 168},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("ends at frame " + std::to_string(c.expectedFrame));
        Node* n = addNode();
        std::vector<FiniteTimeAction*> steps;
        for (float d : c.durations)
            steps.push_back(DelayTime::create(d));
        int firedAt = -1, frame = 0;
        // The callback takes no time and comes last, so its start coincides with the end of the
        // whole sequence, where the two roundings can disagree.
        steps.push_back(CallFunc::create([&] { firedAt = frame; }));
        n->runAction(Sequence::create(steps));
        for (frame = 1; frame <= 600 && firedAt < 0; ++frame)
            h.step();
        EXPECT_EQ(firedAt, c.expectedFrame);
        n->removeFromParent();
    }
}

TEST_F(SceneFixture, RepeatForeverKeepsItsPhase) {
    Node* n = addNode();
    int calls = 0;
    // One pass lasts three frames of 1/60 s. If rounding pushed each pass onto a fourth frame, 60
    // frames would give 15 calls and not 20.
    n->runAction(RepeatForever::create(
        Sequence::create({DelayTime::create(0.05f), CallFunc::create([&] { ++calls; })})));
    h.advance(1.0);
    EXPECT_EQ(calls, 20);
}

TEST_F(SceneFixture, RepeatAndSpawnAndEasesEndExactly) {
    Node* n = addNode();
    // Three passes of 0.2 s end at 0.6 s, the same moment as the spawn below, whose length is that
    // of its longer child. The rotation finishes at 0.3 s and must then hold at 90.
    n->runAction(Repeat::create(Sequence::create({ScaleTo::create(0.1f, 2), ScaleTo::create(0.1f, 1)}), 3));
    n->runAction(Spawn::create({RotateBy::create(0.3f, 90), FadeTo::create(0.6f, 128)}));
    Node* m = addNode();
    // Elastic and back easing leave the range from 0 to 1 on the way, so these two check that the
    // final value still lands on the target.
    m->runAction(EaseElasticOut::create(MoveTo::create(1.2f, Vec2(10, 10)), 0.3f));
    Node* k = addNode();
    k->runAction(EaseBackIn::create(ScaleTo::create(0.3f, 1.3f, 1.0f)));
    h.advance(0.6);
    EXPECT_FLOAT_EQ(n->getScaleX(), 1);
    EXPECT_FLOAT_EQ(n->getRotation(), 90);
    EXPECT_EQ(n->getOpacity(), 128);
    EXPECT_FLOAT_EQ(k->getScaleX(), 1.3f);
    // Finished actions must also be dropped from the node, not merely stop changing it.
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
    h.advance(0.6);
    EXPECT_TRUE(m->getPosition().fuzzyEquals(Vec2(10, 10), 1e-4f));
}

TEST_F(SceneFixture, BezierEndsAtItsEndPoint) {
    Node* n = addNode();
    n->setPosition(10, 10);
    // The first vector is the end offset and the other two are control points: from (10, 10) the
    // node ends at (110, 10). Both control points have y 50, which lifts the curve above 10 half
    // way.
    n->runAction(BezierBy::create(0.5f, {Vec2(100, 0), Vec2(0, 50), Vec2(100, 50)}));
    h.advance(0.25);
    EXPECT_GT(n->getPositionY(), 10);
    h.advance(0.25);
    EXPECT_TRUE(n->getPosition().fuzzyEquals(Vec2(110, 10), 1e-3f));
}

TEST_F(SceneFixture, NodeRemovingItselfFromItsOwnCallbackIsSafe) {
    Node* a = addNode();
    Node* b = addNode();
    bool bRan = false;
    // Both nodes leave the scene on the same frame, 0.1 s in, so the running actions change while
    // they are being stepped.
    a->runAction(Sequence::create({DelayTime::create(0.1f), RemoveSelf::create()}));
    // b removes a sibling and itself from its callback, and starts an action on a new node.
    b->runAction(Sequence::create({DelayTime::create(0.1f), CallFuncN::create([&](Node* self) {
                                       bRan = true;
                                       Node* c = Node::create();
                                       scene->addChild(c);
                                       // Started 0.1 s into the 0.2 s advance, this move has just
                                       // enough time to reach x 5.
                                       c->runAction(MoveBy::create(0.1f, Vec2(5, 0)));
                                       self->removeFromParent();
                                   })}));
    h.advance(0.2);
    EXPECT_TRUE(bRan);
    EXPECT_EQ(scene->getChildrenCount(), 1u);
    EXPECT_FLOAT_EQ(scene->getChildren()[0]->getPositionX(), 5);
}

TEST_F(SceneFixture, StoppedAndPausedActionsDoNotRun) {
    Node* n = addNode();
    Action* a = n->runAction(MoveBy::create(1, Vec2(100, 0)));
    a->setTag(7);
    h.advance(0.5);
    // Time spent paused must not count: x is 50 here, stays there for half a second, then gains 25
    // in the 0.25 s after resuming.
    n->pause();
    h.advance(0.5);
    EXPECT_NEAR(n->getPositionX(), 50, 1e-3);
    n->resume();
    h.advance(0.25);
    n->stopActionByTag(7);
    // Long enough to finish the move, so x staying at 75 shows that the stop took effect.
    h.advance(1);
    EXPECT_NEAR(n->getPositionX(), 75, 1e-3);
}

TEST_F(SceneFixture, StoppingFromOutsideCallsStopOnceAndFinishingDoesToo) {
    struct Counted : ActionInterval {
        // Points at a counter shared by the instances, and must be set before the action runs
        // because stop() writes through it.
        int* stops;
        void update(float) override {}
        void stop() override {
            ++*stops;
            ActionInterval::stop();
        }
        Counted* clone() const override { return nullptr; }
        Counted* reverse() const override { return nullptr; }
    };
    int stops = 0;
    auto make = [&](float d) {
        auto* c = new Counted();
        c->initWithDuration(d);
        c->stops = &stops;
        c->autorelease();
        return c;
    };
    Node* n = addNode();
    n->runAction(make(0.1f));
    Action* long1 = n->runAction(make(5));
    n->runAction(make(5));
    h.advance(0.2);
    EXPECT_EQ(stops, 1); // the short one finished
    n->stopAction(long1);
    EXPECT_EQ(stops, 2);
    // Just one action is left here, so a count of 3 also shows that the two already ended are not
    // stopped again.
    n->stopAllActions();
    EXPECT_EQ(stops, 3);
    // A callback that stops every action of its own node, the running sequence included.
    bool after = false;
    // Neither callback takes time, so the second would run in the same frame unless the sequence
    // notices that its first child has stopped it.
    n->runAction(Sequence::create(
        {CallFunc::create([&] { n->stopAllActions(); }), CallFunc::create([&] { after = true; })}));
    h.advance(0.1);
    EXPECT_FALSE(after);
}

TEST_F(SceneFixture, ActionsOfANodeOutsideTheSceneWaitUntilItEnters) {
    Node* n = Node::create();
    n->runAction(MoveBy::create(0.1f, Vec2(10, 0)));
    // Twice the length of the move, so an action that ran outside the scene would already show x
    // at 10.
    h.advance(0.2);
    EXPECT_FLOAT_EQ(n->getPositionX(), 0);
    scene->addChild(n);
    h.advance(0.2);
    EXPECT_FLOAT_EQ(n->getPositionX(), 10);
}

TEST_F(SceneFixture, CustomIntervalActionGetsProgressAndStop) {
    struct Probe : ActionInterval {
        std::vector<float>* seen;
        bool* stopped;
        void update(float t) override { seen->push_back(t); }
        void stop() override {
            *stopped = true;
            ActionInterval::stop();
        }
        Probe* clone() const override { return nullptr; }
        Probe* reverse() const override { return nullptr; }
    };
    std::vector<float> seen;
    bool stopped = false;
    auto* p = new Probe();
    p->initWithDuration(0.05f);
    // Both pointers are filled in before runAction, since update() and stop() write through them.
    p->seen = &seen;
    p->stopped = &stopped;
    p->autorelease();
    addNode()->runAction(p);
    h.advance(0.1);
    // At 1/60 s a frame, 0.05 s gives progress 1/3, 2/3 and 1; the other three frames must add
    // nothing. This is an assertion because the lines below index the vector.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_NEAR(seen[0], 1.0f / 3, 1e-4);
    EXPECT_FLOAT_EQ(seen[2], 1.0f);
    EXPECT_TRUE(stopped);
}

TEST_F(SceneFixture, SchedulerIntervalsRepeatsDelaysAndOneShots) {
    Node* n = addNode();
    int every = 0, three = 0, once = 0, delayed = 0;
    n->schedule([&](float) { ++every; }, 0.05f, "every");
    // The repeat count excludes the first call, so 2 means three calls, at 0.1, 0.2 and 0.3 s.
    n->schedule([&](float) { ++three; }, 0.1f, 2, 0, "three");
    n->scheduleOnce([&](float) { ++once; }, 0.5f, "once");
    n->schedule([&](float) { ++delayed; }, 1.0f, Scheduler::REPEAT_FOREVER, 1.0f, "delayed");
    h.advance(1.0);
    EXPECT_EQ(every, 20);
    EXPECT_EQ(three, 3);
    EXPECT_EQ(once, 1);
    EXPECT_EQ(delayed, 1); // first at the delay, then every second
    h.advance(1.0);
    EXPECT_EQ(delayed, 2);
    // Scheduling a running key again keeps it running without resetting it.
    n->schedule([&](float) { ++every; }, 0.05f, "every");
    h.advance(0.05);
    // 40 calls in the first two seconds plus one more; a second timer under the same key would
    // make it 42.
    EXPECT_EQ(every, 41);
}

// A slow frame still fires a timer once for every interval that passed in it, so the board's
// tick keeps its pace.
TEST_F(SceneFixture, SchedulerCatchesUpAfterALongFrame) {
    struct Case {
        float interval;
        double frame;
        // Whole intervals that fit in the frame: 0.35 / 0.1 gives 3. The exact fits need a
        // tolerance, since 0.05f is slightly more than 0.05 and seven of them slightly exceed
        // 0.35.
        int fired;
    } cases[] = {{0.1f, 0.35, 3}, {0.05f, 0.35, 7}, {0.1f, 0.1, 1}, {0.1f, 0.05, 0}, {1.0f, 2.5, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE("interval " + std::to_string(c.interval) + " frame " + std::to_string(c.frame));
        Node* n = addNode();
        int fired = 0;
        n->schedule([&](float) { ++fired; }, c.interval, "timer");
        h.step(c.frame);
        EXPECT_EQ(fired, c.fired);
        n->removeFromParent();
    }
}

TEST_F(SceneFixture, SchedulerCallbacksMayUnscheduleAndSchedule) {
    Node* n = addNode();
    int a = 0, b = 0;
    n->schedule(
        [&](float) {
            ++a;
            // The timer removes itself while its own callback is running, and the callback goes on
            // to use its captures, so the callable must outlive this call.
            n->unschedule("a");
            n->schedule([&](float) { ++b; }, 0.1f, "b");
        },
        0.1f, "a");
    h.advance(0.5);
    EXPECT_EQ(a, 1);
    // The new timer counts from the moment it was scheduled, 0.1 s in, so it fires at 0.2, 0.3,
    // 0.4 and 0.5 s.
    EXPECT_EQ(b, 4);
    n->unscheduleAllCallbacks();
    h.advance(0.5);
    EXPECT_EQ(b, 4);
}

TEST_F(SceneFixture, MemberFunctionSchedules) {
    struct Ticker : Node {
        int ticks = 0;
        void tick(float) { ++ticks; }
    };
    auto* t = new Ticker();
    t->autorelease();
    scene->addChild(t);
    // No string key is given: the member function itself identifies the timer for isScheduled and
    // unschedule.
    t->schedule(&Ticker::tick, 0.05f);
    EXPECT_TRUE(t->isScheduled(&Ticker::tick));
    h.advance(0.5);
    t->unschedule(&Ticker::tick);
    h.advance(0.5);
    // 0.5 / 0.05 gives 10 ticks, and the half second after unscheduling must add none.
    EXPECT_EQ(t->ticks, 10);
}
