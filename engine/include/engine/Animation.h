// A frame animation: frames shown for delayPerUnit seconds each, `loops` times; and the shared
// animation cache by name.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/Ref.h"

namespace engine {

class SpriteFrame;

class Animation : public Ref {
  public:
    static Animation* createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delayPerUnit,
                                             unsigned loops = 1);
    ~Animation() override;
    const std::vector<SpriteFrame*>& getFrames() const { return frames_; }
    float getDelayPerUnit() const { return delay_; }
    unsigned getLoops() const { return loops_; }
    void setLoops(unsigned loops) { loops_ = loops; }
    /// One loop.
    float getDuration() const { return delay_ * float(frames_.size()); }
    /// When set, the sprite gets its original frame back at the end.
    void setRestoreOriginalFrame(bool on) { restore_ = on; }
    bool getRestoreOriginalFrame() const { return restore_; }

  private:
    Animation() = default;
    std::vector<SpriteFrame*> frames_;
    float delay_ = 0.1f;
    unsigned loops_ = 1;
    bool restore_ = false;
};

class AnimationCache {
  public:
    static AnimationCache* getInstance();
    void addAnimation(Animation* animation, const std::string& name);
    Animation* getAnimation(const std::string& name) const;
    void removeAnimation(const std::string& name);
    void removeAll();

  private:
    std::map<std::string, RefPtr<Animation>> animations_; ///< the cache's one reference each
};

} // namespace engine
