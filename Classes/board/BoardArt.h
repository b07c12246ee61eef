// Pictures for the board: sprites from image files and frame series from sheets, both looked up
// once per process and remembered, and nothing at all while drawing is off. A missing image or
// frame list yields null or an empty list, and the effect that needs it is skipped.
#pragma once

#include <cstddef> // engine/Ref.h needs size_t declared first

#include <string>
#include <vector>

#include "engine/Types.h"

namespace engine {
class ActionInterval;
class Node;
class Sprite;
class SpriteFrame;
} // namespace engine

namespace BoardArt {

using Frames = std::vector<engine::SpriteFrame*>;

/// The image as a sprite (auto-released), or null when drawing is off or the file is missing.
engine::Sprite* sprite(const std::string& path);
/// The sub-rectangle `rect` (pixels, y down) of an image, or null.
engine::Sprite* sprite(const std::string& path, const engine::Rect& rect);
/// The frames prefix1.png, prefix2.png, ... of "res/<name>.plist"; empty when drawing is off or
/// the sheet is missing.
const Frames& frames(const std::string& name, const std::string& prefix);
/// A sprite showing the series; null for an empty series.
engine::Sprite* animated(const Frames& frames);
/// One pass over the frames at `delay` seconds per frame; null for an empty series.
engine::ActionInterval* animate(const Frames& frames, float delay);
/// A sprite playing the series once at `delay` per frame at `position` in `parent`, removed at
/// the end. Nothing for an empty series.
void playOnce(engine::Node* parent, const Frames& frames, float delay, const engine::Vec2& position);
/// A sprite looping the series at `delay` per frame, or null.
engine::Sprite* looping(const Frames& frames, float delay);

} // namespace BoardArt
