// Actions change a node over time. The action manager steps them once per frame with the frame's
// dt; an interval action maps its elapsed time to a progress 0..1 and calls update(progress).
// Custom actions derive from ActionInterval and override startWithTarget / update / stop /
// clone / reverse.
#pragma once

#include "engine/Ref.h"

namespace engine {

class Node;

class Action : public Ref {
  public:
    static constexpr int INVALID_TAG = -1;

    /// Binds the action to its target; called by the action manager (and by composite actions).
    virtual void startWithTarget(Node* target);
    /// Called when the action ends or is stopped; the target is forgotten.
    virtual void stop();
    virtual bool isDone() const { return true; }
    /// Advances by dt seconds.
    virtual void step(float dt) = 0;
    /// Applies the progress t in 0..1.
    virtual void update(float t) { (void)t; }
    /// A fresh, auto-released copy that has not started.
    virtual Action* clone() const = 0;
    virtual Action* reverse() const = 0;

    Node* getTarget() const { return target_; }
    Node* getOriginalTarget() const { return originalTarget_; }
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

  protected:
    Action() = default;
    Node* target_ = nullptr;
    Node* originalTarget_ = nullptr;
    int tag_ = INVALID_TAG;
};

class FiniteTimeAction : public Action {
  public:
    float getDuration() const { return duration_; }
    void setDuration(float d) { duration_ = d; }
    FiniteTimeAction* clone() const override = 0;
    FiniteTimeAction* reverse() const override = 0;

  protected:
    float duration_ = 0;
};

/// An action with a duration. Progress reaches exactly 1 on the step at which the elapsed time
/// reaches the duration (within Scheduler::TIME_EPSILON).
class ActionInterval : public FiniteTimeAction {
  public:
    bool initWithDuration(float duration);
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override;
    double getElapsed() const { return elapsed_; }
    /// Elapsed time beyond the duration after the final step (for repeaters).
    double getOvershoot() const;
    ActionInterval* clone() const override = 0;
    ActionInterval* reverse() const override = 0;

  protected:
    double elapsed_ = 0;
};

/// Happens at once (zero duration).
class ActionInstant : public FiniteTimeAction {
  public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return done_; }
    ActionInstant* clone() const override = 0;
    ActionInstant* reverse() const override = 0;

  protected:
    bool done_ = false;
};

} // namespace engine
