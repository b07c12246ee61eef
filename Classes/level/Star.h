// One of the three stars on the level's score bar: unlit ("star1.png") until the score reaches
// it, then lit once with a glow and a small jump.
#pragma once

#include <string>

#include "engine/Sprite.h"

class Star : public engine::Sprite {
  public:
    /// Null without a frame.
    static Star* createWithSpriteFrame(engine::SpriteFrame* frame);
    /// Looks the frame up in the sprite-frame cache; null when it is not there.
    static Star* createWithSpriteFrameName(const std::string& name);

    /// Lights the star: "star2.png", sound 5, the turning glow behind it, a short jump.
    void shiningStar();

    bool isShining = false;

    /// The glow turning behind a lit star (the level makes it ready before play).
    static constexpr const char* kGlowImage = "UItex/common/checkPointShining.png";
};
