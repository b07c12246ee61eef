/*
 * Turns elapsed seconds into the progress that actions draw from: ActionInterval::step adds up dt
 * and calls update with 0 to 1, while ActionInstant calls update(1) and is done after one step.
 */
#include "engine/Action.h"

#include <algorithm>

#include "engine/Scheduler.h"

namespace engine {

void Action::startWithTarget(Node* target) {
    originalTarget_ = target;
    target_ = target;
}

// Leaves originalTarget_ set, since ActionManager::removeAction finds the action's list through
// it.
void Action::stop() {
    target_ = nullptr;
}

bool ActionInterval::initWithDuration(float duration) {
    duration_ = duration;
    elapsed_ = 0;
    return true;
}

void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0;
}

void ActionInterval::step(float dt) {
    elapsed_ += dt;
    float t;
    if (duration_ <= 0 || elapsed_ + Scheduler::TIME_EPSILON >= duration_)
        t = 1;
    else
        t = float(std::clamp(elapsed_ / duration_, 0.0, 1.0));
    update(t);
}

bool ActionInterval::isDone() const {
    return elapsed_ + Scheduler::TIME_EPSILON >= duration_;
}

// Time past the end, which RepeatForever carries into its next round.
double ActionInterval::getOvershoot() const {
    return std::max(0.0, elapsed_ - double(duration_));
}

void ActionInstant::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    done_ = false;
}

void ActionInstant::step(float) {
    done_ = true;
    update(1);
}

} // namespace engine
