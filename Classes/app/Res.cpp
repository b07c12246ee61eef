/*
 * Loads a sheet into the shared frame cache, collects its numbered frames by name, and lets the
 * other helpers wrap that list as an animation, an action or a sprite. The list holds bare
 * pointers, so it is good only while the frame cache keeps those frames.
 */
#include "app/Res.h"

#include <string>

#include "engine/Actions.h"
#include "engine/Animation.h"
#include "engine/FileUtils.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"

using engine::Animation;
using engine::SpriteFrame;

Res::Frames Res::createFramesWithPList(const char* plist, const char* prefix) {
    Frames frames;
    if (!plist || !prefix || !engine::FileUtils::getInstance()->isFileExist(plist)) return frames;
    auto* cache = engine::SpriteFrameCache::getInstance();
    cache->addSpriteFramesWithFile(plist);
    // The series ends at the first missing number.
    for (int i = 1;; ++i) {
        // With the prefix "a" this asks for a1.png, a2.png and so on; if a3.png is missing, the
        // list ends with two frames even when a4.png exists.
        SpriteFrame* frame = cache->getSpriteFrameByName(std::string(prefix) + std::to_string(i) + ".png");
        if (!frame) break;
        frames.push_back(frame);
    }
    return frames;
}

Animation* Res::createAnimationWithFrames(const Frames& frames, float delay) {
    if (frames.empty()) return nullptr;
    return Animation::createWithSpriteFrames(frames, delay, 1);
}

SpriteFrame* Res::getFirstFrame(const Frames& frames) {
    return frames.empty() ? nullptr : frames.front();
}

engine::Animate* Res::createAnimateWithFrames(const Frames& frames, const char* name, float delay) {
    if (!name || !*name) {
        Animation* animation = createAnimationWithFrames(frames, delay);
        return animation ? engine::Animate::create(animation) : nullptr;
    }
    auto* cache = engine::AnimationCache::getInstance();
    // A hit returns before the delay is looked at too, so the first caller's timing holds for
    // everyone using the name.
    if (Animation* cached = cache->getAnimation(name)) return engine::Animate::create(cached);
    Animation* animation = createAnimationWithFrames(frames, delay);
    // An empty list stores nothing, so a later call with frames can still fill the name.
    if (!animation) return nullptr;
    cache->addAnimation(animation, name);
    return engine::Animate::create(animation);
}

engine::Sprite* Res::createSpriteWithFrames(const Frames& frames) {
    SpriteFrame* first = getFirstFrame(frames);
    return first ? engine::Sprite::createWithSpriteFrame(first) : nullptr;
}
