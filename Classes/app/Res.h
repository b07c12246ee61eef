// Frame-series helpers: a numbered series of sheet frames (prefix1.png, prefix2.png, ...) as a
// frame list, an animation, an animation action or a sprite. Frames live in the engine's shared
// frame cache; named animations in its animation cache, so a series is built once per process.
#pragma once

#include <vector>

namespace engine {
class Animate;
class Animation;
class Sprite;
class SpriteFrame;
} // namespace engine

class Res {
  public:
    using Frames = std::vector<engine::SpriteFrame*>;

    /// Frames prefix1.png, prefix2.png, ... of the sheet until the first missing number; empty
    /// when the sheet file does not exist. The frames are owned by the frame cache.
    static Frames createFramesWithPList(const char* plist, const char* prefix);
    /// Auto-released, `delay` seconds per frame, played once; null for no frames.
    static engine::Animation* createAnimationWithFrames(const Frames& frames, float delay);
    static engine::SpriteFrame* getFirstFrame(const Frames& frames);
    /// With a name the animation is cached under it (and reused, ignoring `frames`, once cached).
    /// Null for no frames when nothing is cached.
    static engine::Animate* createAnimateWithFrames(const Frames& frames, const char* name, float delay);
    /// A sprite showing the first frame; null for no frames.
    static engine::Sprite* createSpriteWithFrames(const Frames& frames);
};
