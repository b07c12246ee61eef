#include "app/Shake.h"

#include <cstdlib>

#include "app/Comfort.h"
#include "board/Random.h"
#include "engine/Node.h"

Shake* Shake::create(float duration, float strength) {
    return create(duration, strength, strength);
}

Shake* Shake::create(float duration, float strengthX, float strengthY) {
    auto* shake = new Shake();
    shake->initWithDuration(duration, strengthX, strengthY);
    shake->autorelease();
    return shake;
}

bool Shake::initWithDuration(float duration, float sx, float sy) {
    engine::ActionInterval::initWithDuration(duration);
    strengthX = sx;
    strengthY = sy;
    return true;
}

void Shake::startWithTarget(engine::Node* target) {
    engine::ActionInterval::startWithTarget(target);
    initialX = target->getPositionX();
    initialY = target->getPositionY();
}

// rand48 gives 31 bits; scaled in double so the result stays below 1.
static float unitRandom() {
    return static_cast<float>(static_cast<double>(rand48()) / 2147483648.0);
}

void Shake::update(float t) {
    if (!target_) return;
    float r1 = unitRandom();
    float dx = (r1 * (strengthX + strengthX) - strengthX) * t;
    float r2 = unitRandom();
    float dy = (r2 * (strengthY + strengthY) - strengthY) * t;
    // Reduced motion keeps the target still; the draws still happen, so the random sequence that
    // follows is the same either way.
    if (Comfort::reducedMotion) dx = dy = 0;
    target_->setPosition(initialX + dx, initialY + dy);
}

Shake::~Shake() {
    // Removed while running (stopAllActions, stopAction): the manager releases the action while it
    // still holds the target, so the target is alive here.
    if (target_) target_->setPosition(initialX, initialY);
}

void Shake::stop() {
    if (target_) target_->setPosition(initialX, initialY);
    engine::ActionInterval::stop();
}

Shake* Shake::clone() const {
    return create(duration_, strengthX, strengthY);
}

Shake* Shake::reverse() const {
    return create(duration_, strengthX, strengthY);
}
