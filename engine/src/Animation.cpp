/*
 * Builds animations out of sprite frames and keeps a table of named animations for the whole
 * process. An animation holds one reference on each of its frames until it is destroyed. Lookups
 * return null for a name that is not in the table.
 */
#include "engine/Animation.h"

#include "engine/SpriteFrame.h"

namespace engine {

Animation* Animation::createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delayPerUnit,
                                             unsigned loops) {
    auto* a = new Animation();
    for (SpriteFrame* f : frames) {
        // Null entries are dropped, so five inputs with one null give four frames.
        if (!f) continue;
        f->retain();
        a->frames_.push_back(f);
    }
    a->delay_ = delayPerUnit;
    a->loops_ = loops;
    a->autorelease();
    return a;
}

Animation::~Animation() {
    // Balances the retain made per stored frame in createWithSpriteFrames.
    for (SpriteFrame* f : frames_)
        f->release();
}

AnimationCache* AnimationCache::getInstance() {
    static AnimationCache* instance = new AnimationCache(); // lives for the process
    return instance;
}

void AnimationCache::addAnimation(Animation* animation, const std::string& name) {
    if (animation) animations_[name] = animation;
}

Animation* AnimationCache::getAnimation(const std::string& name) const {
    auto it = animations_.find(name);
    return it == animations_.end() ? nullptr : it->second;
}

void AnimationCache::removeAnimation(const std::string& name) {
    auto it = animations_.find(name);
    if (it == animations_.end()) return;
    animations_.erase(it);
}

void AnimationCache::removeAll() {
    animations_.clear();
}

} // namespace engine
