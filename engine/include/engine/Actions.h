// The concrete actions: moves, curves, scales, rotations, fades, delays, sequences, spawns,
// repeats, frame animation, callbacks, removal, visibility and easing.
#pragma once

#include <functional>
#include <initializer_list>
#include <vector>

#include "engine/Action.h"
#include "engine/Types.h"

namespace engine {

// Only pointers to these types appear below, so declarations are enough; code that uses the frames
// must include their headers.
class Animation;
class SpriteFrame;

// The offset is fixed at creation, but the start position is known only once startWithTarget binds
// a node. Two opposite moves in a Sequence bring the node back, as the benchmark scenes do.
class MoveBy : public ActionInterval {
  public:
    static MoveBy* create(float duration, const Vec2& delta);
    bool init(float duration, const Vec2& delta);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    MoveBy* clone() const override;
    MoveBy* reverse() const override;

  protected:
    Vec2 delta_, start_, previous_;
};

// Inherits MoveBy::update, which cannot see the private end_, so startWithTarget has to turn the
// end into an offset first: a node at (10, 0) sent to (50, 0) needs a delta of (40, 0).
class MoveTo : public MoveBy {
  public:
    static MoveTo* create(float duration, const Vec2& position);
    bool init(float duration, const Vec2& position);
    void startWithTarget(Node* target) override;
    MoveTo* clone() const override;
    MoveTo* reverse() const override;

  private:
    Vec2 end_;
};

/// Control points and end of a cubic Bézier curve.
struct BezierConfig {
    // Nothing here records whether the points are relative or absolute; that depends on the action
    // they are given to. Halfway, a cubic curve weighs the start and the end by 1/8 each and the
    // two control points by 3/8 each.
    Vec2 endPosition;
    Vec2 controlPoint_1;
    Vec2 controlPoint_2;
};

/// Curved move; the points are relative to the start position.
class BezierBy : public ActionInterval {
  public:
    static BezierBy* create(float duration, const BezierConfig& config);
    bool init(float duration, const BezierConfig& config);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    BezierBy* clone() const override;
    BezierBy* reverse() const override;

  protected:
    BezierConfig config_;
    Vec2 start_, previous_;
};

/// Curved move to absolute points.
class BezierTo : public BezierBy {
  public:
    static BezierTo* create(float duration, const BezierConfig& config);
    bool init(float duration, const BezierConfig& config);
    void startWithTarget(Node* target) override;
    BezierTo* clone() const override;
    BezierTo* reverse() const override;

  private:
    // Kept apart from the inherited config_, which BezierBy::update reads as relative points. The
    // relative points depend on where the node stands, so each start needs the untouched absolute
    // ones.
    BezierConfig absolute_;
};

class ScaleTo : public ActionInterval {
  public:
    static ScaleTo* create(float duration, float scale);
    static ScaleTo* create(float duration, float sx, float sy);
    bool init(float duration, float sx, float sy);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    ScaleTo* clone() const override;
    ScaleTo* reverse() const override;

  protected:
    // The end is set at creation, while start and delta depend on the target's scale when the
    // action starts: going from 1 to 1.5 gives a delta of 0.5. The axes are kept separately so
    // that they can differ.
    float startX_ = 1, startY_ = 1, endX_ = 1, endY_ = 1, deltaX_ = 0, deltaY_ = 0;
};

/// Multiplies the scale at start by (sx, sy).
class ScaleBy : public ScaleTo {
  public:
    static ScaleBy* create(float duration, float scale);
    static ScaleBy* create(float duration, float sx, float sy);
    // ScaleBy has no fields of its own and inherits update, so the factors must become an end
    // scale here: a node at scale 2 with factor 1.5 ends at 3.
    void startWithTarget(Node* target) override;
    ScaleBy* clone() const override;
    ScaleBy* reverse() const override;
};

class RotateTo : public ActionInterval {
  public:
    /// Takes the shorter way round.
    static RotateTo* create(float duration, float degrees);
    bool init(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RotateTo* clone() const override;
    RotateTo* reverse() const override;

  private:
    // delta_ is the signed shorter turn: from 350 to 10 degrees it is +20, not -340.
    float end_ = 0, start_ = 0, delta_ = 0;
};

// The angle is an amount to turn, not a heading, so 360 means one full turn; RotateTo, taking the
// shorter way, would have nothing to do for it.
class RotateBy : public ActionInterval {
  public:
    static RotateBy* create(float duration, float degrees);
    bool init(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RotateBy* clone() const override;
    RotateBy* reverse() const override;

  private:
    float delta_ = 0, start_ = 0;
};

class FadeTo : public ActionInterval {
  public:
    static FadeTo* create(float duration, uint8_t opacity);
    bool init(float duration, uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    FadeTo* clone() const override;
    FadeTo* reverse() const override;

  protected:
    // Subtracting two uint8_t values gives an int, so a fade from 255 to 0 has a difference of
    // -255. Stored back in a uint8_t, that would wrap to 1.
    uint8_t to_ = 255, from_ = 255;
};

class FadeIn : public FadeTo {
  public:
    static FadeIn* create(float duration);
    FadeIn* clone() const override;
    // Returns the common base FadeTo, since the opposite of a fade in need not be a FadeIn.
    FadeTo* reverse() const override;
};

class FadeOut : public FadeTo {
  public:
    static FadeOut* create(float duration);
    FadeOut* clone() const override;
    FadeTo* reverse() const override;
};

// Does not override update, and the one in Action does nothing, so the target is left alone while
// the time passes.
class DelayTime : public ActionInterval {
  public:
    static DelayTime* create(float duration);
    DelayTime* clone() const override;
    DelayTime* reverse() const override;
};

/// Runs its actions one after the other; leftover time of a step flows into the next action,
/// so a callback after a 0.15 s move runs on the step at which 0.15 s has elapsed.
class Sequence : public ActionInterval {
  public:
    static Sequence* create(std::initializer_list<FiniteTimeAction*> actions);
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    /// Null entries end the list, as in the variadic form of other engines.
    static Sequence* createWithTwoActions(FiniteTimeAction* one, FiniteTimeAction* two);
    bool init(const std::vector<FiniteTimeAction*>& actions);
    // The children are held as raw pointers, which release nothing by themselves, so references
    // taken on them must be given back here.
    ~Sequence() override;
    void startWithTarget(Node* target) override;
    // A stop can arrive with a child half done. The child was bound by the sequence, not by the
    // action manager, so it is up to the sequence to stop it.
    void stop() override;
    void update(float t) override;
    Sequence* clone() const override;
    Sequence* reverse() const override;

  private:
    std::vector<FiniteTimeAction*> actions_;
    // Where each child begins. Two moves of 0.5 s start at 0 and 0.5, so progress 0.75 of the
    // whole is 0.5 of the second. An instant action has no length, so its progress cannot be found
    // by dividing by its duration.
    std::vector<double> starts_;
    size_t current_ = 0; // index of the first action not yet finished
    // Tells a child that is merely next from one already bound. A child must be started once, and
    // not before its turn: a relative move takes its start from where the previous action left the
    // node.
    bool currentStarted_ = false;
};

/// Runs its actions at the same time; lasts as long as the longest.
class Spawn : public ActionInterval {
  public:
    static Spawn* create(std::initializer_list<FiniteTimeAction*> actions);
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
    bool init(const std::vector<FiniteTimeAction*>& actions);
    ~Spawn() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    Spawn* clone() const override;
    Spawn* reverse() const override;

  private:
    std::vector<FiniteTimeAction*> actions_;
    // One flag per child, as shorter ones end early. With children of 0.2 s and 0.5 s, the first
    // is complete at progress 0.4; updating it on to the end would push its progress to 2.5 and
    // repeat instant actions.
    std::vector<bool> finished_;
};

/// Runs an action `times` times.
class Repeat : public ActionInterval {
  public:
    static Repeat* create(FiniteTimeAction* action, unsigned times);
    bool init(FiniteTimeAction* action, unsigned times);
    ~Repeat() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    Repeat* clone() const override;
    Repeat* reverse() const override;

  private:
    FiniteTimeAction* inner_ = nullptr;
    unsigned times_ = 1;
    // Runs finished so far, needed to tell which run the overall progress falls in. With three
    // runs of 0.5 s, progress 0.5 is 0.75 s: one run completed and the second half way.
    unsigned completed_ = 0;
};

class RepeatForever : public ActionInterval {
  public:
    // Takes an ActionInterval, so a lone CallFunc does not compile here; put it in a Sequence with
    // a delay.
    static RepeatForever* create(ActionInterval* action);
    bool init(ActionInterval* action);
    ~RepeatForever() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    // Overrides step rather than update, because an endless action has no total duration to derive
    // a progress from. Time left over when a round ends belongs to the next one (see
    // getOvershoot), or the loop would slowly fall behind.
    void step(float dt) override;
    // The action does not finish by itself: it runs until it is stopped or its target's actions
    // are removed.
    bool isDone() const override { return false; }
    RepeatForever* clone() const override;
    RepeatForever* reverse() const override;
    ActionInterval* getInnerAction() const { return inner_; }

  private:
    ActionInterval* inner_ = nullptr;
};

/// Shows the frames of an animation on a Sprite target.
class Animate : public ActionInterval {
  public:
    static Animate* create(Animation* animation);
    bool init(Animation* animation);
    ~Animate() override;
    // The signature accepts any Node, so the compiler does not check that the target is a Sprite.
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    Animate* clone() const override;
    Animate* reverse() const override;
    Animation* getAnimation() const { return animation_; }

  private:
    Animation* animation_ = nullptr;
    std::vector<double> splitTimes_;
    // The frame to give back if the animation asks for it; it has to be taken before the first
    // animation frame replaces it.
    SpriteFrame* originalFrame_ = nullptr;
    int nextFrame_ = 0;
    // Animation::getDuration covers one loop, so the loops are counted here. Five frames of 0.1 s
    // played twice last 1 s; progress 0.75 is 0.25 s into the second loop, at frame index 2.
    unsigned executedLoops_ = 0;
};

class CallFunc : public ActionInstant {
  public:
    static CallFunc* create(const std::function<void()>& fn);
    bool init(const std::function<void()>& fn);
    void update(float t) override;
    CallFunc* clone() const override;
    CallFunc* reverse() const override;

  private:
    // A copy of the callable. Raw pointers captured in it are not retained: the action manager
    // keeps the target alive, but other captured objects must outlive the action.
    std::function<void()> fn_;
};

/// Calls back with the target node.
class CallFuncN : public ActionInstant {
  public:
    static CallFuncN* create(const std::function<void(Node*)>& fn);
    bool init(const std::function<void(Node*)>& fn);
    void update(float t) override;
    CallFuncN* clone() const override;
    CallFuncN* reverse() const override;

  private:
    std::function<void(Node*)> fn_;
};

/// Removes the target from its parent (with cleanup).
class RemoveSelf : public ActionInstant {
  public:
    static RemoveSelf* create();
    // Runs inside the action manager's pass, which allows targets to be removed from callbacks.
    // Put it last in a Sequence, as later actions would work on a node already taken from its
    // parent.
    void update(float t) override;
    RemoveSelf* clone() const override;
    RemoveSelf* reverse() const override;
};

class Show : public ActionInstant {
  public:
    static Show* create();
    void update(float t) override;
    Show* clone() const override;
    // The opposite is a Hide, which is declared only below; a covariant return type must be
    // complete here, so the common base is returned.
    ActionInstant* reverse() const override;
};

class Hide : public ActionInstant {
  public:
    static Hide* create();
    void update(float t) override;
    Hide* clone() const override;
    ActionInstant* reverse() const override;
};

class Place : public ActionInstant {
  public:
    static Place* create(const Vec2& position);
    void update(float t) override;
    Place* clone() const override;
    Place* reverse() const override;

  private:
    // The sole state is the destination. The position before the jump is not kept, so reverse()
    // cannot lead back to it.
    Vec2 position_;
};

/// Wraps an interval action and reshapes its progress curve.
class ActionEase : public ActionInterval {
  public:
    bool init(ActionInterval* inner);
    ~ActionEase() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    // The inner action is driven by update alone, with the reshaped progress, and not by its own
    // step; it must have been started through startWithTarget first.
    void update(float t) override;
    ActionInterval* getInnerAction() const { return inner_; }

  protected:
    // Should give 0 at 0 and 1 at 1, or the inner action would not end on its final value. Back
    // and elastic curves leave 0..1 on the way, so an inner update has to cope with that; a
    // uint8_t opacity has no room above 255.
    virtual float ease(float t) const = 0;
    ActionInterval* inner_ = nullptr;
};

class EaseBackIn : public ActionEase {
  public:
    static EaseBackIn* create(ActionInterval* inner);
    EaseBackIn* clone() const override;
    ActionEase* reverse() const override;

  protected:
    float ease(float t) const override;
};

class EaseBackOut : public ActionEase {
  public:
    static EaseBackOut* create(ActionInterval* inner);
    EaseBackOut* clone() const override;
    ActionEase* reverse() const override;

  protected:
    float ease(float t) const override;
};

class EaseElasticOut : public ActionEase {
  public:
    static EaseElasticOut* create(ActionInterval* inner, float period = 0.3f);
    EaseElasticOut* clone() const override;
    ActionEase* reverse() const override;
    float getPeriod() const { return period_; }

  protected:
    float ease(float t) const override;
    // Length of one swing as a share of the progress, not in seconds: 0.3 on a 2 s action is 0.6
    // s.
    float period_ = 0.3f;
};

/// Quadratic-style ease by a rate: in (slow start), out (slow end).
class EaseIn : public ActionEase {
  public:
    static EaseIn* create(ActionInterval* inner, float rate);
    EaseIn* clone() const override;
    ActionEase* reverse() const override;

  protected:
    float ease(float t) const override;
    float rate_ = 2;
};

class EaseOut : public ActionEase {
  public:
    static EaseOut* create(ActionInterval* inner, float rate);
    EaseOut* clone() const override;
    ActionEase* reverse() const override;

  protected:
    float ease(float t) const override;
    float rate_ = 2;
};

} // namespace engine
