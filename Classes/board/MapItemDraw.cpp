// How a piece shows itself: its picture by kind and power, the blinking of an armed piece, the
// bounce after a fall, and the line and range effects of its power.
#include "board/BoardArt.h"
#include "board/MapBoard.h"
#include "board/MapItem.h"
#include "data/ItemID.h"
#include "engine/Actions.h"

using engine::Vec2;

namespace {
// The blink and the hop run on the same picture node. Separate tags let startBlink() and bounce()
// find or stop their own action without touching the other.
constexpr int kBlinkTag = 7301;
constexpr int kBounceTag = 7302;
const Vec2 kPictureCentre(35, 35);

// A frame series played `times` times then paused, for ever.
engine::Sprite* pausedLoop(const BoardArt::Frames& series, float delay, unsigned times, float pause) {
    // Null when the sprite or its animation is missing, which lets updateSprite() fall back to a
    // still image. With delay 0.05, two plays and pause 0.8, the series runs twice and then rests
    // 0.8 seconds.
    engine::Sprite* s = BoardArt::animated(series);
    engine::ActionInterval* play = BoardArt::animate(series, delay);
    if (!s || !play) return nullptr;
    s->runAction(engine::RepeatForever::create(
        engine::Sequence::create({engine::Repeat::create(play, times), engine::DelayTime::create(pause)})));
    return s;
}

// Null on either side is ignored, so callers can pass on an image unchecked; a missing overlay
// just leaves the picture without it.
void addCentred(engine::Node* parent, engine::Node* child, int z = 1) {
    if (!parent || !child) return;
    child->setAnchorPoint(Vec2(0.5f, 0.5f));
    const engine::Size size = parent->getContentSize();
    child->setPosition(size.width / 2, size.height / 2);
    parent->addChild(child, z);
}

} // namespace

// Drops the old picture and builds a new one, so a change of kind, power, countdown, lock or shell
// shows once this has run again.
void MapItem::updateSprite() {
    if (sprite) {
        sprite->removeFromParent();
        sprite = nullptr;
    }
    // The layer order is settled before the drawing test below, so a piece with a power lies at
    // 999 and a plain one at 1 even with drawing off. Without a parent there is no child list to
    // reorder and the value is just stored.
    const int z = buff != BuffNone ? 999 : 1;
    if (getLocalZOrder() != z) {
        if (getParent())
            getParent()->reorderChild(this, z);
        else
            setLocalZOrder(z);
    }
    if (!MapBoard::isDrawingEnabled()) return;

    engine::Node* picture = nullptr;
    using BoardArt::itemImage;
    if (buff == BuffNone) {
        if (itemId == int(ItemID::DropOut1) || itemId == int(ItemID::DropOut2)) {
            const BoardArt::Frames& series = BoardArt::frames(BoardArt::itemEffect(itemId));
            picture = pausedLoop(series, 0.05f, itemId == int(ItemID::DropOut1) ? 2 : 1, 0.8f);
        }
        if (!picture) picture = BoardArt::sprite(itemImage(itemId));
    } else if (buff == BuffColorBomb) {
        // A piece without a board gets no picture here, and `sprite` stays null.
        picture = getBoard() ? getBoard()->createColorItemSprite() : nullptr;
    } else if (buff == BuffAddLimit5 || buff == BuffAddLimit10) {
        picture = BoardArt::sprite(itemImage(itemId));
        addCentred(picture, BoardArt::sprite(BoardArt::buffImage(buff)));
    } else if (buff == BuffDieTime5 || buff == BuffDieTime9) {
        picture = BoardArt::sprite(itemImage(itemId));
        // Clamped to 0-9 before it picks the badge: a counter of -1 shows 0, one of 12 shows 9.
        const int shown = dieTimeCnt < 0 ? 0 : dieTimeCnt > 9 ? 9 : dieTimeCnt;
        if (picture) {
            if (engine::Sprite* badge = BoardArt::sprite(BoardArt::dieTimeImage(shown))) {
                badge->setAnchorPoint(Vec2(1, 0));
                badge->setPosition(picture->getContentSize().width, 0);
                picture->addChild(badge, 2);
                addCentred(badge, BoardArt::sprite(BoardArt::kDieTimeBackImage), -1);
            }
        }
    } else {
        const BoardArt::Frames& series = BoardArt::frames(BoardArt::itemEffect(itemId));
        picture = pausedLoop(series, 0.1f, 1, 0.5f);
        if (!picture) {
            picture = BoardArt::sprite(itemImage(itemId));
            if (engine::Sprite* glow = BoardArt::sprite(itemImage(itemId))) {
                addCentred(picture, glow);
                // One cycle takes a second: 0.8 to swell to 1.5 times and fade out, then 0.2 of
                // rest. The callback first restores opacity and scale, because the last cycle left
                // the copy enlarged and invisible.
                glow->runAction(engine::RepeatForever::create(
                    engine::Sequence::create({engine::CallFunc::create([glow] {
                                                  glow->setOpacity(255);
                                                  glow->setScale(1.0f);
                                              }),
                                              engine::Spawn::create({engine::ScaleTo::create(0.8f, 1.5f),
                                                                     engine::FadeOut::create(0.8f)}),
                                              engine::DelayTime::create(0.2f)})));
            }
        }
        // Order 3 lies above the glow at 1 and below the shell at 4 and the lock at 5.
        addCentred(picture, BoardArt::looping(BoardArt::frames(BoardArt::buffEffect(buff)), 0.05f), 3);
    }
    if (!picture) return;
    // A lock or a shell of its own lies over the piece until a clear takes it off.
    if (itemShell) addCentred(picture, BoardArt::sprite(BoardArt::kItemShellImage), 4);
    if (itemBlock) addCentred(picture, BoardArt::sprite(BoardArt::kLockImage), 5);
    picture->setAnchorPoint(Vec2(0.5f, 0.5f));
    picture->setPosition(kPictureCentre);
    addChild(picture, 1, 1);
    sprite = picture;
    // The blink ran on the old picture, so an armed piece needs it started on the new one.
    if (active) startBlink();
}

void MapItem::startBlink() {
    if (!sprite || sprite->getActionByTag(kBlinkTag)) return;
    auto* blink = engine::RepeatForever::create(
        engine::Sequence::create({engine::FadeTo::create(0.4f, 128), engine::FadeTo::create(0.4f, 255)}));
    blink->setTag(kBlinkTag);
    sprite->runAction(blink);
}

void MapItem::bounce() {
    if (!sprite) return;
    // MoveBy is relative: a hop cut off 3 points up would leave the picture 3 points too high
    // after the next hop. Stopping it and going back to the centre prevents that drift.
    sprite->stopActionByTag(kBounceTag);
    sprite->setPosition(kPictureCentre);
    auto* hop = engine::Sequence::create(
        {engine::MoveBy::create(0.05f, Vec2(0, 3)), engine::MoveBy::create(0.1f, Vec2(0, -3))});
    hop->setTag(kBounceTag);
    sprite->runAction(hop);
}

// The beam hangs on the board's beam layer, not on the piece, so it does not depend on the piece
// staying; RemoveSelf ends it after half a second. Rotation counts clockwise from up.
void MapItem::showEffectLine(const Vec2& p, MoveDirection d) {
    MapBoard* board = getBoard();
    if (!board) return;
    engine::Sprite* line = BoardArt::sprite(BoardArt::kEffectLineImage);
    if (!line) return;
    Vec2 path;
    float rotation = 0;
    switch (d) {
    case DirUp:
        path = Vec2(0, 630);
        break;
    case DirDown:
        path = Vec2(0, -630);
        rotation = 180;
        break;
    case DirLeft:
        path = Vec2(-630, 0);
        rotation = 270;
        break;
    default:
        path = Vec2(630, 0);
        rotation = 90;
        break;
    }
    line->setPosition(p);
    line->setRotation(rotation);
    board->getBeamLayer()->addChild(line);
    line->runAction(
        engine::Sequence::create({engine::MoveBy::create(0.5f, path), engine::RemoveSelf::create()}));
}

void MapItem::showEffectRange(const Vec2& p) {
    MapBoard* board = getBoard();
    if (!board) return;
    if (engine::Sprite* ring = BoardArt::sprite(BoardArt::kEffectRangeImage1)) {
        ring->setPosition(p);
        board->getEffectLayer()->addChild(ring);
        ring->runAction(engine::RotateBy::create(1.0f, 180));
        // The steps add up to 1 second, the same time as the ring's half turn.
        ring->runAction(
            engine::Sequence::create({engine::ScaleTo::create(0.2f, 0.5f), engine::DelayTime::create(0.5f),
                                      engine::FadeOut::create(0.3f), engine::RemoveSelf::create()}));
    }
    if (engine::Sprite* flash = BoardArt::sprite(BoardArt::kEffectRangeImage2)) {
        flash->setPosition(p);
        // Scale 0 hides the flash during its 0.1 second delay. It is gone after 0.6 seconds,
        // before its turn is complete.
        flash->setScale(0.0f);
        board->getEffectLayer()->addChild(flash);
        flash->runAction(engine::RotateBy::create(1.0f, 180));
        flash->runAction(
            engine::Sequence::create({engine::DelayTime::create(0.1f), engine::ScaleTo::create(0.2f, 1.0f),
                                      engine::FadeOut::create(0.3f), engine::RemoveSelf::create()}));
    }
}
