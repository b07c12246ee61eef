// A jitter action: each step moves the target by a random offset within +-strength scaled by
// the progress, so it grows to full strength at the end; stopping puts the target back. With
// reduced motion on (app/Comfort.h) the target stays where it is for the same time.
#pragma once

#include "engine/Actions.h"

class Shake : public engine::ActionInterval {
  public:
    static Shake* create(float duration, float strength);
    static Shake* create(float duration, float strengthX, float strengthY);
    bool initWithDuration(float duration, float strengthX, float strengthY);
    /// Puts a still-bound target back: the action manager drops stopped actions without stop().
    ~Shake() override;

    void startWithTarget(engine::Node* target) override;
    void update(float t) override;
    void stop() override;
    Shake* clone() const override;
    Shake* reverse() const override;

  private:
    Shake() = default;
    float strengthX = 0;
    float strengthY = 0;
    float initialX = 0;
    float initialY = 0;
};
