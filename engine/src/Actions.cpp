/*
 * Implements the actions that move, scale, turn, fade, animate and time nodes. A create function
 * builds the action, init stores its settings and duration, startWithTarget reads the node's
 * present state, and update(t) writes the state for progress t. Sequence, Spawn, Repeat and the
 * eases hold references to their children and drive them through startWithTarget, update and stop,
 * not step, so a child's own elapsed time stands still; RepeatForever alone steps its child. Since
 * a start reads the node afresh, an action can run many times.
 */
#include "engine/Actions.h"

#include <algorithm>
#include <cmath>

#include "engine/Animation.h"
#include "engine/Node.h"
#include "engine/Scheduler.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"

namespace engine {

namespace {
// The tolerance ActionInterval::step also uses to decide that time is up, so composites and plain
// actions agree on when an action ends.
constexpr double kEps = Scheduler::TIME_EPSILON;

// Hands the reference from new to the autorelease pool: whoever keeps the action must retain it,
// as ActionManager::addAction and the composites do.
template <class T> T* autoreleased(T* obj) {
    obj->autorelease();
    return obj;
}
} // namespace

// --- MoveBy / MoveTo ----------------------------------------------------------------------------

MoveBy* MoveBy::create(float duration, const Vec2& delta) {
    auto* a = new MoveBy();
    a->init(duration, delta);
    return autoreleased(a);
}
bool MoveBy::init(float duration, const Vec2& delta) {
    initWithDuration(duration);
    delta_ = delta;
    return true;
}
void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = previous_ = target->getPosition();
}
void MoveBy::update(float t) {
    if (!target_) return;
    // Moves compose: other actions moving the same node add their own offsets.
    Vec2 current = target_->getPosition();
    // Takes up what others did to the node since the last update. With delta (100, 0) from the
    // origin, t = 0.5 gives x = 50; if another action adds 10, start_ moves to 10 and t = 0.6
    // gives 70 instead of 60.
    Vec2 diff = current - previous_;
    start_ += diff;
    Vec2 p = start_ + delta_ * t;
    target_->setPosition(p);
    previous_ = p;
}
MoveBy* MoveBy::clone() const {
    return MoveBy::create(duration_, delta_);
}
MoveBy* MoveBy::reverse() const {
    return MoveBy::create(duration_, -delta_);
}

MoveTo* MoveTo::create(float duration, const Vec2& position) {
    auto* a = new MoveTo();
    a->init(duration, position);
    return autoreleased(a);
}
bool MoveTo::init(float duration, const Vec2& position) {
    MoveBy::init(duration, Vec2());
    end_ = position;
    return true;
}
void MoveTo::startWithTarget(Node* target) {
    MoveBy::startWithTarget(target);
    delta_ = end_ - target->getPosition();
}
MoveTo* MoveTo::clone() const {
    return MoveTo::create(duration_, end_);
}
// Where the node came from is not kept as a goal, so the reverse heads for the same point.
// BezierTo, ScaleTo and RotateTo do likewise.
MoveTo* MoveTo::reverse() const {
    return MoveTo::create(duration_, end_);
}

// --- Bézier -------------------------------------------------------------------------------------

static float bezierAt(float a, float b, float c, float d, float t) {
    // Cubic Bernstein form: the weights add up to 1, so t = 0 gives a and t = 1 gives d. With a =
    // b = 0, c = d = 100 and t = 0.5 the result is 37.5 + 12.5 = 50.
    float u = 1 - t;
    return u * u * u * a + 3 * t * u * u * b + 3 * t * t * u * c + t * t * t * d;
}

BezierBy* BezierBy::create(float duration, const BezierConfig& config) {
    auto* a = new BezierBy();
    a->init(duration, config);
    return autoreleased(a);
}
bool BezierBy::init(float duration, const BezierConfig& config) {
    initWithDuration(duration);
    config_ = config;
    return true;
}
void BezierBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = previous_ = target->getPosition();
}
void BezierBy::update(float t) {
    if (!target_) return;
    // The curve starts at 0 because the config's points are offsets from the node's start.
    float x = bezierAt(0, config_.controlPoint_1.x, config_.controlPoint_2.x, config_.endPosition.x, t);
    float y = bezierAt(0, config_.controlPoint_1.y, config_.controlPoint_2.y, config_.endPosition.y, t);
    Vec2 diff = target_->getPosition() - previous_;
    start_ += diff;
    Vec2 p = start_ + Vec2(x, y);
    target_->setPosition(p);
    previous_ = p;
}
BezierBy* BezierBy::clone() const {
    return BezierBy::create(duration_, config_);
}
// The same curve walked backwards: its control points swap places and are measured from the old
// end. End (100, 0) with points (20, 50) and (80, 50) becomes end (-100, 0) with points (-20, 50)
// and (-80, 50).
BezierBy* BezierBy::reverse() const {
    BezierConfig r;
    r.endPosition = -config_.endPosition;
    r.controlPoint_1 = config_.controlPoint_2 - config_.endPosition;
    r.controlPoint_2 = config_.controlPoint_1 - config_.endPosition;
    return BezierBy::create(duration_, r);
}

BezierTo* BezierTo::create(float duration, const BezierConfig& config) {
    auto* a = new BezierTo();
    a->init(duration, config);
    return autoreleased(a);
}
bool BezierTo::init(float duration, const BezierConfig& config) {
    BezierBy::init(duration, config);
    absolute_ = config;
    return true;
}
// Rewrites config_ as offsets from the present position on each start. The given points stay in
// absolute_, so a second start or a clone works from the real goal and not from old offsets.
void BezierTo::startWithTarget(Node* target) {
    BezierBy::startWithTarget(target);
    Vec2 s = target->getPosition();
    config_.controlPoint_1 = absolute_.controlPoint_1 - s;
    config_.controlPoint_2 = absolute_.controlPoint_2 - s;
    config_.endPosition = absolute_.endPosition - s;
}
BezierTo* BezierTo::clone() const {
    return BezierTo::create(duration_, absolute_);
}
BezierTo* BezierTo::reverse() const {
    return BezierTo::create(duration_, absolute_);
}

// --- Scale --------------------------------------------------------------------------------------

ScaleTo* ScaleTo::create(float duration, float scale) {
    return create(duration, scale, scale);
}
ScaleTo* ScaleTo::create(float duration, float sx, float sy) {
    auto* a = new ScaleTo();
    a->init(duration, sx, sy);
    return autoreleased(a);
}
bool ScaleTo::init(float duration, float sx, float sy) {
    initWithDuration(duration);
    endX_ = sx;
    endY_ = sy;
    return true;
}
void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
    deltaX_ = endX_ - startX_;
    deltaY_ = endY_ - startY_;
}
void ScaleTo::update(float t) {
    if (!target_) return;
    target_->setScaleX(startX_ + deltaX_ * t);
    target_->setScaleY(startY_ + deltaY_ * t);
}
ScaleTo* ScaleTo::clone() const {
    return ScaleTo::create(duration_, endX_, endY_);
}
ScaleTo* ScaleTo::reverse() const {
    return ScaleTo::create(duration_, endX_, endY_);
}

ScaleBy* ScaleBy::create(float duration, float scale) {
    return create(duration, scale, scale);
}
ScaleBy* ScaleBy::create(float duration, float sx, float sy) {
    auto* a = new ScaleBy();
    a->init(duration, sx, sy);
    return autoreleased(a);
}
// Here endX_ and endY_ are factors, and the start and delta fields are filled so that ScaleTo's
// update works unchanged. From scale 2 with factor 3 the delta is 6 - 2 = 4, ending at 6.
void ScaleBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
    deltaX_ = startX_ * endX_ - startX_;
    deltaY_ = startY_ * endY_ - startY_;
}
ScaleBy* ScaleBy::clone() const {
    return ScaleBy::create(duration_, endX_, endY_);
}
ScaleBy* ScaleBy::reverse() const {
    return ScaleBy::create(duration_, 1 / endX_, 1 / endY_);
}

// --- Rotate -------------------------------------------------------------------------------------

RotateTo* RotateTo::create(float duration, float degrees) {
    auto* a = new RotateTo();
    a->init(duration, degrees);
    return autoreleased(a);
}
bool RotateTo::init(float duration, float degrees) {
    initWithDuration(duration);
    end_ = degrees;
    return true;
}
// Picks the shorter way round. From 350 to 10 the plain difference is -340, which becomes 20, so
// the node turns forward and ends at 370, the same angle as 10.
void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = std::fmod(target->getRotation(), 360.0f);
    delta_ = end_ - start_;
    delta_ = std::fmod(delta_, 360.0f);
    if (delta_ > 180) delta_ -= 360;
    if (delta_ < -180) delta_ += 360;
}
void RotateTo::update(float t) {
    if (target_) target_->setRotation(start_ + delta_ * t);
}
RotateTo* RotateTo::clone() const {
    return RotateTo::create(duration_, end_);
}
RotateTo* RotateTo::reverse() const {
    return RotateTo::create(duration_, end_);
}

RotateBy* RotateBy::create(float duration, float degrees) {
    auto* a = new RotateBy();
    a->init(duration, degrees);
    return autoreleased(a);
}
bool RotateBy::init(float duration, float degrees) {
    initWithDuration(duration);
    delta_ = degrees;
    return true;
}
void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getRotation();
}
void RotateBy::update(float t) {
    if (target_) target_->setRotation(start_ + delta_ * t);
}
RotateBy* RotateBy::clone() const {
    return RotateBy::create(duration_, delta_);
}
RotateBy* RotateBy::reverse() const {
    return RotateBy::create(duration_, -delta_);
}

// --- Fades --------------------------------------------------------------------------------------

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
    auto* a = new FadeTo();
    a->init(duration, opacity);
    return autoreleased(a);
}
bool FadeTo::init(float duration, uint8_t opacity) {
    initWithDuration(duration);
    to_ = opacity;
    return true;
}
void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getOpacity();
}
void FadeTo::update(float t) {
    if (!target_) return;
    float v = float(from_) + (float(to_) - float(from_)) * t;
    // The clamp is for eases that leave 0 to 1: fading 255 to 0 at t = -0.1 gives about 280, which
    // would not fit a uint8_t. Inside the range the value is rounded, so t = 0.5 gives 127.5 and
    // sets 128.
    target_->setOpacity(uint8_t(std::clamp(std::lround(v), 0L, 255L)));
}
FadeTo* FadeTo::clone() const {
    return FadeTo::create(duration_, to_);
}
FadeTo* FadeTo::reverse() const {
    return FadeTo::create(duration_, from_);
}

// Fades from whatever opacity the node has at the start, not from 0: an opaque node shows no
// change.
FadeIn* FadeIn::create(float duration) {
    auto* a = new FadeIn();
    a->init(duration, 255);
    return autoreleased(a);
}
FadeIn* FadeIn::clone() const {
    return FadeIn::create(duration_);
}
FadeTo* FadeIn::reverse() const {
    return FadeOut::create(duration_);
}

FadeOut* FadeOut::create(float duration) {
    auto* a = new FadeOut();
    a->init(duration, 0);
    return autoreleased(a);
}
FadeOut* FadeOut::clone() const {
    return FadeOut::create(duration_);
}
FadeTo* FadeOut::reverse() const {
    return FadeIn::create(duration_);
}

DelayTime* DelayTime::create(float duration) {
    auto* a = new DelayTime();
    a->initWithDuration(duration);
    return autoreleased(a);
}
DelayTime* DelayTime::clone() const {
    return DelayTime::create(duration_);
}
DelayTime* DelayTime::reverse() const {
    return DelayTime::create(duration_);
}

// --- Sequence -----------------------------------------------------------------------------------

Sequence* Sequence::create(std::initializer_list<FiniteTimeAction*> actions) {
    return create(std::vector<FiniteTimeAction*>(actions));
}
Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    auto* a = new Sequence();
    a->init(actions);
    return autoreleased(a);
}
Sequence* Sequence::createWithTwoActions(FiniteTimeAction* one, FiniteTimeAction* two) {
    return create({one, two});
}
// Lines the children up in seconds: durations 1, 0 and 2 give the starts 0, 1 and 1 and a total of
// 3. A null entry ends the list, and what follows it is not taken.
bool Sequence::init(const std::vector<FiniteTimeAction*>& actions) {
    double total = 0;
    for (FiniteTimeAction* a : actions) {
        if (!a) break;
        a->retain();
        actions_.push_back(a);
        starts_.push_back(total);
        total += a->getDuration();
    }
    initWithDuration(float(total));
    return true;
}
Sequence::~Sequence() {
    for (auto* a : actions_)
        a->release();
}
// The children are not started here but in update, each when its turn comes, so that a later child
// reads the node as the earlier ones left it.
void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    current_ = 0;
    currentStarted_ = false;
}
// Only the child under way needs a stop: those before current_ got theirs in update, those after
// it have not started.
void Sequence::stop() {
    if (current_ < actions_.size() && currentStarted_) actions_[current_]->stop();
    ActionInterval::stop();
}
// Finishes as many children as the time covers, so a long frame skips none. With durations 1, 0
// and 2, t = 0.5 is 1.5 seconds: the first two children get update(1) and stop, and the third gets
// (1.5 - 1) / 2 = 0.25.
void Sequence::update(float t) {
    // Work in seconds so that a child ends exactly when its share of time has passed.
    double time = duration_ > 0 ? double(t) * duration_ : (t >= 1 ? 0.0 : -1.0);
    // An ease may pass t above 1, but the time must not go beyond the total. A zero-length
    // sequence waits at -1 until t reaches 1.
    if (t >= 1) time = duration_;
    Node* target = target_;
    while (current_ < actions_.size()) {
        FiniteTimeAction* a = actions_[current_];
        double start = starts_[current_];
        double end = start + a->getDuration();
        if (time + kEps < start) break;
        if (!currentStarted_) {
            a->startWithTarget(target);
            currentStarted_ = true;
        }
        bool finished = time + kEps >= end;
        double d = a->getDuration();
        a->update(finished || d <= 0 ? 1.0f : float((time - start) / d));
        // The child's callback may have stopped this sequence.
        if (!target_) return;
        if (!finished) break;
        a->stop();
        ++current_;
        currentStarted_ = false;
    }
}
Sequence* Sequence::clone() const {
    std::vector<FiniteTimeAction*> copies;
    for (auto* a : actions_)
        copies.push_back(a->clone());
    return Sequence::create(copies);
}
Sequence* Sequence::reverse() const {
    std::vector<FiniteTimeAction*> r;
    for (auto it = actions_.rbegin(); it != actions_.rend(); ++it)
        r.push_back((*it)->reverse());
    return Sequence::create(r);
}

// --- Spawn --------------------------------------------------------------------------------------

Spawn* Spawn::create(std::initializer_list<FiniteTimeAction*> actions) {
    return create(std::vector<FiniteTimeAction*>(actions));
}
Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) {
    auto* a = new Spawn();
    a->init(actions);
    return autoreleased(a);
}
// The longest child sets the duration. As in Sequence, a null entry ends the list.
bool Spawn::init(const std::vector<FiniteTimeAction*>& actions) {
    float longest = 0;
    for (FiniteTimeAction* a : actions) {
        if (!a) break;
        a->retain();
        actions_.push_back(a);
        longest = std::max(longest, a->getDuration());
    }
    finished_.assign(actions_.size(), false);
    initWithDuration(longest);
    return true;
}
Spawn::~Spawn() {
    for (auto* a : actions_)
        a->release();
}
void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    finished_.assign(actions_.size(), false);
    for (auto* a : actions_)
        a->startWithTarget(target);
}
void Spawn::stop() {
    for (size_t i = 0; i < actions_.size(); ++i)
        if (!finished_[i]) actions_[i]->stop();
    ActionInterval::stop();
}
// Each child runs on its own duration. With children of 1 and 4 seconds at t = 0.5 the time is 2:
// the first gets update(1) and its stop, and finished_ keeps it out of later updates and of
// Spawn::stop; the second gets 2 / 4 = 0.5.
void Spawn::update(float t) {
    double time = t >= 1 ? double(duration_) : double(t) * duration_;
    for (size_t i = 0; i < actions_.size(); ++i) {
        if (finished_[i]) continue;
        FiniteTimeAction* a = actions_[i];
        double d = a->getDuration();
        bool done = time + kEps >= d;
        a->update(done || d <= 0 ? 1.0f : float(time / d));
        if (!target_) return;
        if (done) {
            a->stop();
            finished_[i] = true;
        }
    }
}
Spawn* Spawn::clone() const {
    std::vector<FiniteTimeAction*> copies;
    for (auto* a : actions_)
        copies.push_back(a->clone());
    return Spawn::create(copies);
}
Spawn* Spawn::reverse() const {
    std::vector<FiniteTimeAction*> r;
    for (auto* a : actions_)
        r.push_back(a->reverse());
    return Spawn::create(r);
}

// --- Repeat -------------------------------------------------------------------------------------

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
    auto* a = new Repeat();
    a->init(action, times);
    return autoreleased(a);
}
// The action must not be null, as it is retained and asked for its duration at once. A count of 0
// is raised to 1.
bool Repeat::init(FiniteTimeAction* action, unsigned times) {
    inner_ = action;
    inner_->retain();
    times_ = std::max(1u, times);
    initWithDuration(action->getDuration() * float(times_));
    return true;
}
Repeat::~Repeat() {
    if (inner_) inner_->release();
}
void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    completed_ = 0;
    inner_->startWithTarget(target);
}
// After the last round inner_ is already stopped and not started again, so it must be left alone
// here.
void Repeat::stop() {
    if (completed_ < times_) inner_->stop();
    ActionInterval::stop();
}
// Ends every round that the time has passed, then places the current one. With a 2 second action
// repeated 3 times, t = 0.75 is 4.5 seconds: two rounds end, and the third gets (4.5 - 4) / 2 =
// 0.25. An action without length does all its rounds in a single update.
void Repeat::update(float t) {
    double d = inner_->getDuration();
    double time = t >= 1 ? double(duration_) : double(t) * duration_;
    Node* target = target_;
    while (completed_ < times_) {
        double loopEnd = d * (completed_ + 1);
        if (time + kEps >= loopEnd || d <= 0) {
            inner_->update(1);
            if (!target_) return;
            inner_->stop();
            ++completed_;
            if (completed_ < times_) inner_->startWithTarget(target);
            continue;
        }
        inner_->update(float((time - d * completed_) / d));
        break;
    }
}
Repeat* Repeat::clone() const {
    return Repeat::create(inner_->clone(), times_);
}
Repeat* Repeat::reverse() const {
    return Repeat::create(inner_->reverse(), times_);
}

RepeatForever* RepeatForever::create(ActionInterval* action) {
    auto* a = new RepeatForever();
    a->init(action);
    return autoreleased(a);
}
bool RepeatForever::init(ActionInterval* action) {
    inner_ = action;
    inner_->retain();
    initWithDuration(0);
    return true;
}
RepeatForever::~RepeatForever() {
    if (inner_) inner_->release();
}
void RepeatForever::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}
void RepeatForever::stop() {
    inner_->stop();
    ActionInterval::stop();
}
// Keeps the rhythm by carrying the time past the end into the next round. With a 1 second action
// and dt = 2.5, the first round leaves 1.5 over, the second leaves 0.5, and the third goes on from
// there.
void RepeatForever::step(float dt) {
    Node* target = target_;
    inner_->step(dt);
    // A zero-length inner action would spin: it runs once per frame.
    int guard = 0;
    // target_ goes null when a callback in the inner action stops this one, which must then not
    // restart it. After 64 restarts the surplus stays in the inner action's elapsed time for the
    // next step.
    while (target_ && inner_->isDone() && guard++ < 64) {
        double over = inner_->getDuration() > 0 ? inner_->getOvershoot() : 0.0;
        inner_->stop();
        inner_->startWithTarget(target);
        if (over <= kEps || inner_->getDuration() <= 0) break;
        inner_->step(float(over));
    }
}
RepeatForever* RepeatForever::clone() const {
    return RepeatForever::create(inner_->clone());
}
RepeatForever* RepeatForever::reverse() const {
    return RepeatForever::create(inner_->reverse());
}

// --- Animate ------------------------------------------------------------------------------------

Animate* Animate::create(Animation* animation) {
    if (!animation) return nullptr;
    auto* a = new Animate();
    a->init(animation);
    return autoreleased(a);
}
bool Animate::init(Animation* animation) {
    animation_ = animation;
    animation_->retain();
    unsigned loops = std::max(1u, animation->getLoops());
    initWithDuration(animation->getDuration() * float(loops));
    double perLoop = animation->getDuration();
    size_t n = animation->getFrames().size();
    splitTimes_.clear();
    for (size_t i = 0; i < n; ++i)
        splitTimes_.push_back(perLoop > 0 ? double(i) / double(n) : 0);
    return true;
}
Animate::~Animate() {
    if (animation_) animation_->release();
    if (originalFrame_) originalFrame_->release();
}
// The frame to restore is held by a reference, because the sprite may drop it once other frames
// are shown.
void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (originalFrame_) originalFrame_->release();
    originalFrame_ = nullptr;
    if (auto* s = dynamic_cast<Sprite*>(target); s && animation_->getRestoreOriginalFrame()) {
        originalFrame_ = s->getSpriteFrame();
        if (originalFrame_) originalFrame_->retain();
    }
    nextFrame_ = 0;
    executedLoops_ = 0;
}
// Must put the frame back before ActionInterval::stop clears target_. A second stop finds no
// sprite and changes nothing, as the cast of a null target is null.
void Animate::stop() {
    if (auto* s = dynamic_cast<Sprite*>(target_);
        s && originalFrame_ && animation_->getRestoreOriginalFrame())
        s->setSpriteFrame(originalFrame_);
    ActionInterval::stop();
}
// Splits t into loop and frame. With 4 frames, 2 loops and t = 0.6875 the position is 1.375: loop
// 1, and 0.375 * 4 = 1.5 picks frame 1. Frames that a long step jumps over are not shown.
void Animate::update(float t) {
    auto* sprite = dynamic_cast<Sprite*>(target_);
    const auto& frames = animation_->getFrames();
    if (!sprite || frames.empty()) return;
    unsigned loops = std::max(1u, animation_->getLoops());
    double pos = double(t) * loops;
    unsigned loop = unsigned(pos + kEps);
    if (loop > executedLoops_) {
        executedLoops_ = loop;
        nextFrame_ = 0;
    }
    double inLoop = pos - loop;
    // At the end the position equals the loop count, which would read as the start of another loop
    // and show frame 0, so the last frame is set directly.
    if (t >= 1) {
        sprite->setSpriteFrame(frames.back());
        return;
    }
    size_t n = frames.size();
    int index = std::min(int(n) - 1, int(inLoop * double(n) + kEps));
    // nextFrame_ - 1 is the frame on show, so the sprite is touched only when the index changes or
    // a new loop has reset nextFrame_.
    if (index >= nextFrame_ || index < nextFrame_ - 1) {
        sprite->setSpriteFrame(frames[size_t(index)]);
        nextFrame_ = index + 1;
    }
}
Animate* Animate::clone() const {
    return Animate::create(animation_);
}
Animate* Animate::reverse() const {
    std::vector<SpriteFrame*> r(animation_->getFrames().rbegin(), animation_->getFrames().rend());
    return Animate::create(
        Animation::createWithSpriteFrames(r, animation_->getDelayPerUnit(), animation_->getLoops()));
}

// --- instants -----------------------------------------------------------------------------------

CallFunc* CallFunc::create(const std::function<void()>& fn) {
    auto* a = new CallFunc();
    a->init(fn);
    return autoreleased(a);
}
bool CallFunc::init(const std::function<void()>& fn) {
    fn_ = fn;
    return true;
}
// The callback may stop the very action it runs in. ActionManager::update holds a reference during
// the step for this, and Sequence, Spawn and Repeat look at target_ after a child's update.
void CallFunc::update(float) {
    if (fn_) fn_();
}
CallFunc* CallFunc::clone() const {
    return CallFunc::create(fn_);
}
CallFunc* CallFunc::reverse() const {
    return clone();
}

CallFuncN* CallFuncN::create(const std::function<void(Node*)>& fn) {
    auto* a = new CallFuncN();
    a->init(fn);
    return autoreleased(a);
}
bool CallFuncN::init(const std::function<void(Node*)>& fn) {
    fn_ = fn;
    return true;
}
void CallFuncN::update(float) {
    if (fn_) fn_(target_);
}
CallFuncN* CallFuncN::clone() const {
    return CallFuncN::create(fn_);
}
CallFuncN* CallFuncN::reverse() const {
    return clone();
}

RemoveSelf* RemoveSelf::create() {
    return autoreleased(new RemoveSelf());
}
// The node outlives this call when ActionManager runs the action: its element holds a reference
// until compact, after the pass.
void RemoveSelf::update(float) {
    if (target_) target_->removeFromParentAndCleanup(true);
}
RemoveSelf* RemoveSelf::clone() const {
    return RemoveSelf::create();
}
RemoveSelf* RemoveSelf::reverse() const {
    return RemoveSelf::create();
}

Show* Show::create() {
    return autoreleased(new Show());
}
void Show::update(float) {
    if (target_) target_->setVisible(true);
}
Show* Show::clone() const {
    return Show::create();
}
ActionInstant* Show::reverse() const {
    return Hide::create();
}

Hide* Hide::create() {
    return autoreleased(new Hide());
}
void Hide::update(float) {
    if (target_) target_->setVisible(false);
}
Hide* Hide::clone() const {
    return Hide::create();
}
ActionInstant* Hide::reverse() const {
    return Show::create();
}

Place* Place::create(const Vec2& position) {
    auto* a = new Place();
    a->position_ = position;
    return autoreleased(a);
}
void Place::update(float) {
    if (target_) target_->setPosition(position_);
}
Place* Place::clone() const {
    return Place::create(position_);
}
// The position before is not recorded, so the reverse places the node at the same point again.
Place* Place::reverse() const {
    return clone();
}

// --- easing -------------------------------------------------------------------------------------

bool ActionEase::init(ActionInterval* inner) {
    inner_ = inner;
    inner_->retain();
    initWithDuration(inner->getDuration());
    return true;
}
ActionEase::~ActionEase() {
    if (inner_) inner_->release();
}
void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}
void ActionEase::stop() {
    inner_->stop();
    ActionInterval::stop();
}
// Bends the progress and passes it on to the inner action, which does the work on the node. At the
// end it gets exactly 1, so rounding in a curve cannot leave it short of its goal.
void ActionEase::update(float t) {
    inner_->update(t >= 1 ? 1.0f : ease(t));
}

template <class E> static E* makeEase(ActionInterval* inner) {
    auto* e = new E();
    e->init(inner);
    return autoreleased(e);
}

EaseBackIn* EaseBackIn::create(ActionInterval* inner) {
    return makeEase<EaseBackIn>(inner);
}
// Dips below 0 before rising, so the motion first backs away: t = 0.5 gives 0.25 * (1.35079 -
// 1.70158), about -0.088.
float EaseBackIn::ease(float t) const {
    const float overshoot = 1.70158f;
    return t * t * ((overshoot + 1) * t - overshoot);
}
EaseBackIn* EaseBackIn::clone() const {
    return EaseBackIn::create(inner_->clone());
}
// Playing an action backwards also mirrors its curve: 1 - ease(1 - t) of EaseBackIn is the curve
// of EaseBackOut.
ActionEase* EaseBackIn::reverse() const {
    return EaseBackOut::create(inner_->reverse());
}

EaseBackOut* EaseBackOut::create(ActionInterval* inner) {
    return makeEase<EaseBackOut>(inner);
}
// Runs past 1 and comes back: t = 0.5 becomes -0.5 and gives about 1.088.
float EaseBackOut::ease(float t) const {
    const float overshoot = 1.70158f;
    t -= 1;
    return t * t * ((overshoot + 1) * t + overshoot) + 1;
}
EaseBackOut* EaseBackOut::clone() const {
    return EaseBackOut::create(inner_->clone());
}
ActionEase* EaseBackOut::reverse() const {
    return EaseBackIn::create(inner_->reverse());
}

EaseElasticOut* EaseElasticOut::create(ActionInterval* inner, float period) {
    auto* e = makeEase<EaseElasticOut>(inner);
    e->period_ = period;
    return e;
}
float EaseElasticOut::ease(float t) const {
    if (t <= 0 || t >= 1) return t;
    const float pi = 3.14159265358979f;
    // A quarter period of shift makes the sine -1 at t = 0, so the curve starts from 0. With
    // period 0.3 and t = 0.15 the sine is 1 and the result is about 1.354, a swing past the goal
    // that shrinks as t grows.
    float s = period_ / 4;
    return std::pow(2.0f, -10 * t) * std::sin((t - s) * pi * 2 / period_) + 1;
}
EaseElasticOut* EaseElasticOut::clone() const {
    return EaseElasticOut::create(inner_->clone(), period_);
}
ActionEase* EaseElasticOut::reverse() const {
    return EaseElasticOut::create(inner_->reverse(), period_);
}

EaseIn* EaseIn::create(ActionInterval* inner, float rate) {
    auto* e = makeEase<EaseIn>(inner);
    e->rate_ = rate;
    return e;
}
// A rate above 1 starts slowly: rate 2 turns t = 0.5 into 0.25.
float EaseIn::ease(float t) const {
    return std::pow(t, rate_);
}
EaseIn* EaseIn::clone() const {
    return EaseIn::create(inner_->clone(), rate_);
}
ActionEase* EaseIn::reverse() const {
    return EaseOut::create(inner_->reverse(), 1 / rate_);
}

EaseOut* EaseOut::create(ActionInterval* inner, float rate) {
    auto* e = makeEase<EaseOut>(inner);
    e->rate_ = rate;
    return e;
}
// A rate above 1 starts fast: rate 2 turns t = 0.5 into about 0.707.
float EaseOut::ease(float t) const {
    return std::pow(t, 1 / rate_);
}
EaseOut* EaseOut::clone() const {
    return EaseOut::create(inner_->clone(), rate_);
}
ActionEase* EaseOut::reverse() const {
    return EaseIn::create(inner_->reverse(), 1 / rate_);
}

} // namespace engine
