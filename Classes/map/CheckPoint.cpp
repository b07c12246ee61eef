/*
 * Builds a level's node on the map from an egg button, three stars and a number, and drives its
 * looks and its reward. Touches belong to the node, not to the egg button on it, and setStars,
 * setNowPass and the lock methods decide how it looks and what a touch does. The reward is a chain
 * of actions: ShiningStar lights one star and starts the next through ShiningDone, shiningCall
 * makes the gold lasting, and SmashEgg hands over to Global::mainView for the animal and the
 * scrolling.
 */
#include "map/CheckPoint.h"

#include "app/Global.h"
#include "app/Res.h"
#include "app/Shake.h"
#include "app/SoundMgr.h"
#include "engine/Actions.h"
#include "engine/Log.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"
#include "map/MainView.h"
#include "player/UserData.h"
#include "windows/PublicPopWin.h"

using engine::Vec2;

namespace {
constexpr const char* kEggPass = "egg_pass.png";
constexpr const char* kEggNow = "egg_now.png";
constexpr const char* kStarGold = "star_gold.png";
constexpr const char* kStarGrey = "star_grey.png";
constexpr float kGlowSpin = 170;
constexpr Vec2 kStarPos[3] = {Vec2(10, 19), Vec2(39, 10), Vec2(67, 19)};
} // namespace

CheckPoint* CheckPoint::create(int id, int stars, const std::string& normal, const std::string& pressed,
                               const std::string& disabled, TextureResType type) {
    auto* node = new CheckPoint();
    if (node->setUp(id, stars, normal, pressed, disabled, type)) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

bool CheckPoint::setUp(int id, int stars, const std::string& normal, const std::string& pressed,
                       const std::string& disabled, TextureResType type) {
    if (!Layout::init()) return false;
    resType = type;
    // A node starts grey and untouchable; a star count above 0, setNowPass or lockPoint wakes it.
    setTouchEnabled(false);
    setContentSize(engine::Size(kWidth, kHeight));
    setAnchorPoint(Vec2(0.5f, 0.5f));

    eggButton = engine::ui::Button::create(normal, pressed, disabled, type);
    eggImage = normal;
    eggButton->setBright(false);
    // The egg leaves touches to the node: MainView's handler casts the sender to CheckPoint and
    // would ignore a button.
    eggButton->setTouchEnabled(false);
    eggButton->setAnchorPoint(Vec2(0.5f, 0.5f));
    eggButton->setPosition(kEggX, kEggY);
    // The egg has to exist by now, since a count above 0 brightens it and changes its picture.
    setStars(stars);
    setName(nameFor(id));
    addChild(eggButton, 0);

    engine::Texture2D* digits = engine::TextureCache::getInstance()->addImage(kDigitStrip);
    if (!digits) return true; // logged by the cache: a node without its number
    const engine::Size ds = digits->getContentSize();
    // The strip holds ten digits in equal cells starting at "0", so a strip 200 wide would give
    // cells 20 wide.
    numberLabel = engine::ui::TextAtlas::create(std::to_string(id), kDigitStrip, int(ds.width / 10),
                                                int(ds.height), "0");
    numberLabel->setAnchorPoint(Vec2(0.5f, 0.5f));
    const engine::Size bs = eggButton->getContentSize();
    numberLabel->setPosition(bs.width / 2, bs.height / 2 - 15);
    eggButton->addChild(numberLabel, 1);
    return true;
}

// Stars count from 1. Null also comes back for a star whose frame was missing when setStars ran.
engine::Sprite* CheckPoint::getStar(int i) const {
    switch (i) {
    case 1:
        return star1;
    case 2:
        return star2;
    case 3:
        return star3;
    default:
        return nullptr;
    }
}

void CheckPoint::setEggImage(const std::string& image) {
    eggImage = image;
    eggButton->loadTextureNormal(image, resType);
}

// A count of 0 leaves the egg's look and touches as they are, so buildNodes can call this with 0
// right after setNowPass without undoing it.
void CheckPoint::setStars(int n) {
    if (n > 0) {
        setTouchEnabled(true);
        eggButton->setBright(true);
        setEggImage(kEggPass);
    }
    if (n < 0 || n > 3) return; // no star images for other counts
    auto* cache = engine::SpriteFrameCache::getInstance();
    engine::Sprite** stars[3] = {&star1, &star2, &star3};
    // With n = 2 the first two stars get the gold frame and the third the grey one. With 0 all
    // three turn grey and hidden, ready for ShiningStar to show them. Sprites are made on the
    // first call and reused later.
    for (int i = 0; i < 3; ++i) {
        engine::SpriteFrame* frame = cache->getSpriteFrameByName(i < n ? kStarGold : kStarGrey);
        if (!frame) continue;
        engine::Sprite*& star = *stars[i];
        if (!star) {
            star = engine::Sprite::createWithSpriteFrame(frame);
            star->setPosition(kStarPos[i]);
            addChild(star, kStarZ, i + 1);
        } else {
            star->setSpriteFrame(frame);
        }
        star->setVisible(n > 0);
    }
}

void CheckPoint::setNowPass() {
    setTouchEnabled(true);
    eggButton->setBright(true);
    setEggImage(kEggNow);
    // A second call keeps the effect already running instead of stacking another on the egg.
    if (eggEffect) return;
    Res::Frames frames = Res::createFramesWithPList(kEggEffectSheet, "egg_effect");
    eggEffect = Res::createSpriteWithFrames(frames);
    if (!eggEffect) return;
    const engine::Size bs = eggButton->getContentSize();
    eggEffect->setPosition(bs.width / 2, bs.height / 2 - 5);
    eggButton->addChild(eggEffect, 0, kEggEffectTag);
    if (engine::Animate* animate = Res::createAnimateWithFrames(frames, nullptr, kEggEffectFrameTime))
        eggEffect->runAction(engine::RepeatForever::create(animate));
}

void CheckPoint::addLock() {
    if (getChildByTag(kLockTag)) return;
    engine::Sprite* lock = engine::Sprite::create(kLockImage);
    if (!lock) return;
    lock->setPosition(40, 50);
    addChild(lock, kLockZ, kLockTag);
}

void CheckPoint::lockPoint() {
    addLock();
    locked = true;
    addTouchEventListener([](engine::Ref* sender, TouchEventType type) {
        if (Global::mainView) Global::mainView->PopUnlockWin(sender, type);
    });
    // A gate level without stars has been untouchable since setUp, so its touches must be turned
    // on for the unlock window.
    setTouchEnabled(true);
}

// Unlike lockPoint, this leaves touches as they are: a node built without stars answers once
// setNowPass has made it the current one.
void CheckPoint::lockUnknow() {
    addLock();
    locked = true;
    addTouchEventListener([](engine::Ref* sender, TouchEventType type) {
        if (Global::mainView) Global::mainView->PopUnknow(sender, type);
    });
}

// The lock goes whatever the id, but just the next level to play takes the start window's handler;
// for another id the node turns untouchable.
void CheckPoint::UnlockPoint(int id) {
    locked = false;
    removeChildByTag(kLockTag);
    if (id != UserData::getInstance()->getNextMapId()) {
        setTouchEnabled(false);
        return;
    }
    Global::setCurrMapId(id);
    if (Global::is_EnterNextPoint) {
        // Cleared before the window opens, so one request opens one start window.
        Global::is_EnterNextPoint = false;
        PublicPopWin::showStartGameWin(id);
    }
    addTouchEventListener([](engine::Ref* sender, TouchEventType type) {
        if (Global::mainView) Global::mainView->PopStartGameViewCallBack(sender, type);
    });
}

void CheckPoint::ShiningStar(int first, int last, bool firstPass) {
    for (engine::Sprite* star : {star1, star2, star3})
        if (star) star->setVisible(true);
    engine::Sprite* star = getStar(first);
    if (!star) return;
    const engine::Size ss = star->getContentSize();
    engine::Sprite* pop = engine::Sprite::createWithSpriteFrameName(kStarGold);
    if (!pop) return;
    pop->setPosition(ss.width / 2, ss.height / 2);
    // The gold copy pops over the star, which keeps its old frame and size underneath until
    // shiningCall gives it the gold one.
    star->addChild(pop, 1);
    SoundMgr::getInstance()->playSound(SoundLightStar);
    if (engine::Sprite* glow = engine::Sprite::create(kGlowImage)) {
        glow->setPosition(ss.width / 2, ss.height / 2);
        star->addChild(glow, -1, kGlowTag);
        // The spin has no end of its own; it stops when shiningCall removes the glow, by then
        // faded out.
        glow->runAction(engine::RepeatForever::create(engine::RotateBy::create(1.0f, kGlowSpin)));
        glow->runAction(engine::FadeOut::create(kGlowFadeTime));
    }
    // The copy grows for 0.1 s, then shrinks while a 0.2 s delay runs beside it, so the next star
    // starts 0.3 s after this one: three stars begin at about 0, 0.3 and 0.6 s.
    pop->runAction(engine::Sequence::create(
        {engine::ScaleTo::create(kStarGrowTime, kStarPopScale),
         engine::Spawn::create(
             {engine::ScaleTo::create(kStarGrowTime, 1.0f),
              engine::Sequence::create({engine::DelayTime::create(kNextStarDelay),
                                        engine::CallFunc::create([this, first, last, firstPass] {
                                            ShiningDone(first, last, firstPass);
                                        })})}),
         engine::CallFuncN::create(
             [this, first, firstPass](engine::Node* p) { shiningCall(p, first, firstPass); })}));
}

void CheckPoint::ShiningDone(int first, int last, bool firstPass) {
    if (first + 1 <= last) ShiningStar(first + 1, last, firstPass);
}

void CheckPoint::shiningCall(engine::Node* pop, int star, bool firstPass) {
    if (engine::Sprite* s = getStar(star)) {
        // The star turns gold before the copy over it is removed, so the old frame does not show
        // in between.
        if (engine::SpriteFrame* gold =
                engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(kStarGold))
            s->setSpriteFrame(gold);
        s->removeChildByTag(kGlowTag);
    }
    pop->removeFromParent();
    // A first pass starts its sequence at star 1, so this breaks the egg once, while stars 2 and 3
    // may still be lighting.
    if (star == 1 && firstPass) SmashEgg();
}

void CheckPoint::SmashEgg() {
    if (eggEffect) {
        eggEffect->removeFromParent();
        eggEffect = nullptr;
    }
    eggButton->runAction(
        engine::Sequence::create({Shake::create(kShakeTime, kShakeStrength), engine::CallFunc::create([this] {
                                      setEggImage(kEggPass);
                                      eggButton->setBright(true);
                                      setTouchEnabled(true);
                                      // The animal that hatched is shown, then the map moves on.
                                      const int id = getTag();
                                      if (Global::mainView)
                                          Global::mainView->revealAnimal(id, [id] {
                                              // This can run long after the shake, once the card
                                              // has closed and its picture has landed, so the view
                                              // is looked up again.
                                              if (Global::mainView) Global::mainView->ScrollAction(id);
                                          });
                                  })}));
}
