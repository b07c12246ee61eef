// An animal on the world map: the picture of a passed level's animal beside the path, with a
// touch listener of its own (not swallowing, so the map still scrolls under the finger) that
// hands taps to the map view, which opens the animal's card.
#pragma once

#include "engine/Sprite.h"

class Animal : public engine::Sprite {
  public:
    static constexpr float kScale = 0.65f;

    /// A new animal of level i showing `frame`, placed, scaled and tagged 1000 + i; null when
    /// the frame is missing.
    static Animal* createWithSpriteFrame(engine::SpriteFrame* frame, int i);
    /// Where animal i sits in the map's scrolled container.
    static engine::Vec2 getAnimalsPoint(int i);
    /// Frame name of animal i ("animal7.png").
    static std::string frameName(int i);

  private:
    Animal() = default;
};
