/*
 * Builds star sprites and plays the lighting of one. The factory by name looks the frame up and
 * passes it to the other, which answers a missing frame with null, so callers have to test the
 * result. Lighting changes the picture first and then runs the glow and the jump side by side.
 */
#include "level/Star.h"

#include "app/SoundMgr.h"
#include "app/SoundType.h"
#include "engine/Actions.h"
#include "engine/SpriteFrame.h"

namespace {
constexpr const char* kLitFrame = "star2.png";
constexpr int kGlowTag = 1;
constexpr float kGlowTurn = 120, kGlowTurnTime = 0.6f, kGlowFadeTime = 0.2f;
constexpr float kJumpScale = 1.17f, kJumpUpTime = 0.12f, kJumpDownTime = 0.46f;
} // namespace

Star* Star::createWithSpriteFrame(engine::SpriteFrame* frame) {
    if (!frame) return nullptr;
    auto* star = new Star();
    if (!star->initWithSpriteFrame(frame)) {
        delete star;
        return nullptr;
    }
    star->autorelease();
    return star;
}

Star* Star::createWithSpriteFrameName(const std::string& name) {
    return createWithSpriteFrame(engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(name));
}

void Star::shiningStar() {
    setSpriteFrame(kLitFrame);
    isShining = true;
    SoundMgr::getInstance()->playSound(SoundLightStar);
    // The glow turns 120 degrees in 0.6 s and then fades in 0.2 s; without its picture the star
    // still lights and jumps.
    if (auto* glow = engine::Sprite::create(Star::kGlowImage)) {
        glow->setPosition(getContentSize().width / 2, getContentSize().height / 2);
        addChild(glow, -1, kGlowTag);
        glow->runAction(engine::Sequence::create(
            {engine::RotateBy::create(kGlowTurnTime, kGlowTurn), engine::FadeOut::create(kGlowFadeTime)}));
    }
    runAction(engine::Sequence::create(
        {engine::ScaleTo::create(kJumpUpTime, kJumpScale), engine::ScaleTo::create(kJumpDownTime, 1.0f)}));
}
