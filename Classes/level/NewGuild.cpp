#include "level/NewGuild.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/GameEvent.h"
#include "app/Global.h"
#include "board/MapBoard.h"
#include "engine/Actions.h"
#include "engine/ClippingNode.h"
#include "engine/Director.h"
#include "engine/DrawNode.h"
#include "engine/EventDispatcher.h"
#include "engine/Events.h"
#include "engine/Log.h"
#include "engine/Sprite.h"
#include "level/BoardView.h"
#include "level/Star.h"

using engine::Vec2;

namespace {

constexpr const char* kHandImage = "newGuild/guildtip.png";
constexpr const char* kFoxImage = "newGuild/dibi.png";
constexpr const char* kBubbleImage = "newGuild/di.png";
const std::string kWaitKey = "NewGuild::wait";
constexpr float kHalfCell = 35;
// The hand's fingertip lies this far left of and above the centre of its picture.
constexpr float kHandTip = 35;
// The props buttons the props steps point at: bottom-left corners from the visible origin.
constexpr float kPropsHoleSize = 85;
const Vec2 kPropsHole1(20, 58), kPropsHole2(130, 58);
constexpr float kTalkX = 249, kTalkBelow = 204, kTalkAboveProps = 260, kFoxGap = 18;

MoveDirection opposite(MoveDirection d) {
    switch (d) {
    case DirUp:
        return DirDown;
    case DirDown:
        return DirUp;
    case DirLeft:
        return DirRight;
    case DirRight:
        return DirLeft;
    default:
        return DirNone;
    }
}

Vec2 gestureOffset(MoveDirection d) {
    switch (d) {
    case DirUp:
        return {0, NewGuild::kGestureDistance};
    case DirRight:
        return {NewGuild::kGestureDistance, 0};
    case DirDown:
        return {0, -NewGuild::kGestureDistance};
    case DirLeft:
        return {-NewGuild::kGestureDistance, 0};
    default:
        return {0, 0};
    }
}

// The board's cells are drawn at its scale; holes and touch squares follow it.
float boardScale() {
    MapBoard* board = Global::boardView ? Global::boardView->getBoard() : nullptr;
    return board ? board->getScale() : 1.0f;
}

// A timed level's clock stands still while a step waits for the player.
void holdClock(bool held) {
    if (MapBoard* board = Global::boardView ? Global::boardView->getBoard() : nullptr)
        board->setClockHeld(held);
}

} // namespace

const std::vector<int>& NewGuild::newGuildMapList() {
    static const std::vector<int> list = {1, 2, 3, 4, 5, 6, 10, 11, 12, 13};
    return list;
}

bool NewGuild::isExistsNewGuild(int id) {
    const auto& list = newGuildMapList();
    return std::find(list.begin(), list.end(), id) != list.end();
}

int NewGuild::stepCount(int id) {
    switch (id) {
    case 1:
    case 2:
    case 3:
    case 5:
    case 13:
        return 2;
    case 4:
    case 6:
    case 10:
    case 11:
    case 12:
        return 1;
    default:
        return 0;
    }
}

NewGuild::Step NewGuild::stepData(int id, int n) {
    struct Row {
        int level, step;
        Step data;
    };
    static const Row rows[] = {
        {1, 1, {{13, 22, 31, 30}, {30, 31}, 30, DirRight}},
        {1, 2, {{}, {}, -1, DirNone}},
        {2, 1, {{5, 12, 13, 14, 15}, {5, 14}, 5, DirDown}},
        {2, 2, {{14, 22, 23, 24}, {23, 14}, 14, DirDown}},
        {3, 1, {{3, 4, 5, 6, 14, 23}, {5, 6}, 6, DirLeft}},
        {3, 2, {{23, 31, 32, 33}, {23, 32}, 23, DirDown}},
        {4, 1, {{32, 41}, {32, 41}, 32, DirDown}},
        {5, 1, {{14, 23, 32, 33, 41, 50}, {32, 33}, 32, DirRight}},
        {5, 2, {{50, 51}, {50, 51}, 50, DirRight}},
        {6, 1, {{5, 12, 13, 14}, {5, 14}, 5, DirDown}},
        {10, 1, {{22, 23}, {22, 23}, 22, DirRight}},
        {11, 1, {{}, {}, -1, DirNone}},
        {12, 1, {{}, {}, -1, DirNone}},
        {13, 1, {{4}, {}, 4, DirNone}},
        {13, 2, {{}, {}, -1, DirNone}},
    };
    for (const Row& r : rows)
        if (r.level == id && r.step == n) return r.data;
    return Step{};
}

NewGuild* NewGuild::create(int id) {
    auto* guide = new NewGuild();
    guide->mapId = id;
    if (!guide->init()) {
        delete guide;
        return nullptr;
    }
    guide->autorelease();
    return guide;
}

bool NewGuild::init() {
    if (!engine::Layer::init()) return false;
    if (mapId > 0) step = 1;
    return true;
}

NewGuild::~NewGuild() {
    if (listening) {
        GameEvent::removeEventListener(this, GameEventName::MapBoardAllActionFinished);
        GameEvent::removeEventListener(this, GameEventName::MapBoardItemMoved);
    }
}

void NewGuild::onEnter() {
    engine::Layer::onEnter();
    if (listening) return;
    initTotalStep();
    visibleOrigin = engine::Director::getInstance()->getVisibleOrigin();
    listening = true;
    GameEvent::addEventListener(this, GameEventName::MapBoardAllActionFinished,
                                [this](engine::EventCustom*) { MapBoardAllActionFinished(); });
    GameEvent::addEventListener(this, GameEventName::MapBoardItemMoved,
                                [this](engine::EventCustom*) { delShowInfo(); });
    showGuild();
}

void NewGuild::initTotalStep() {
    totalStep = stepCount(mapId);
}

void NewGuild::setOtherData() {
    showGrids.clear();
    moveGrids.clear();
    const Step s = stepData(mapId, step);
    showGrids = s.showGrids;
    moveGrids = s.moveGrids;
    moveFrom = s.moveFrom;
    moveDir = s.moveDir;
}

Vec2 NewGuild::cellCentre(int cell) const {
    MapBoard* board = Global::boardView ? Global::boardView->getBoard() : nullptr;
    MapGrid* grid = board ? board->getGridByPos(cell) : nullptr;
    if (!grid || !grid->getParent()) return Vec2(0, 0);
    return convertToNodeSpace(grid->getParent()->convertToWorldSpace(grid->getPosition()));
}

void NewGuild::addHole(const Vec2& bottomLeft, const Vec2& topRight) {
    const Vec2 corners[4] = {bottomLeft, Vec2(topRight.x, bottomLeft.y), topRight,
                             Vec2(bottomLeft.x, topRight.y)};
    stencil->drawSolidPoly(corners, 4, engine::Color4F(1, 1, 1, 1));
}

void NewGuild::showGuild() {
    setOtherData();
    holdClock(true);
    if (clipNode) {
        clipNode->removeFromParent();
        clipNode = nullptr;
        stencil = nullptr;
    }

    const engine::Size win = engine::Director::getInstance()->getWinSize();
    auto* dark = engine::LayerColor::create(engine::Color4B(0, 0, 0, kOverlayOpacity), win.width, win.height);
    stencil = engine::DrawNode::create();
    auto* clip = engine::ClippingNode::create(stencil);
    clip->setInverted(true);
    clip->addChild(dark);
    addChild(clip, 1);
    clipNode = clip;

    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](engine::Touch* t, engine::Event*) { return GuildEvent(t); };
    listener->onTouchMoved = [](engine::Touch*, engine::Event*) {};
    listener->onTouchEnded = [](engine::Touch*, engine::Event*) {};
    dark->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, dark);

    const float half = kHalfCell * boardScale();
    for (int cell : showGrids) {
        const Vec2 c = cellCentre(cell);
        addHole(c - Vec2(half, half), c + Vec2(half, half));
    }
    if (showGrids.empty()) {
        BoardView* view = Global::boardView;
        if (mapId == 1 && view) {
            const Vec2 p = convertToNodeSpace(view->getScoreUIPos());
            const engine::Size s = view->getScoreUISize();
            addHole(p, p + Vec2(s.width, s.height));
        } else if (mapId == 11 || mapId == 12) {
            const Vec2 p = visibleOrigin + (mapId == 11 ? kPropsHole1 : kPropsHole2);
            addHole(p, p + Vec2(kPropsHoleSize, kPropsHoleSize));
        } else if (mapId == 13) {
            const Vec2 c = cellCentre(76);
            addHole(Vec2(c.x - half, c.y - 2 * half), Vec2(c.x + half, c.y - half));
        }
    }

    showGuildTip();
    showTalk();

    if (moveDir != DirNone || isHudStepLevel()) {
        bindGridMovePos();
    } else {
        // A key of its own per step: this may run inside the previous step's wait, whose
        // one-shot entry goes when its callback returns.
        waiting = true;
        scheduleOnce([this](float dt) { waitThenNext(dt); }, kWaitTime, kWaitKey + std::to_string(step));
    }
}

void NewGuild::waitThenNext(float) {
    waiting = false;
    MapBoardAllActionFinished();
}

void NewGuild::showGuildTip() {
    if (tipSprite) {
        tipSprite->removeFromParent();
        tipSprite = nullptr;
    }
    engine::Sprite* hand = engine::Sprite::create(kHandImage);
    if (!hand) hand = engine::Sprite::create(); // the art is missing: the gesture still runs
    if (isHudStepLevel()) hand->setRotation(180);
    addChild(hand, 3);
    tipSprite = hand;

    Vec2 at;
    if (moveFrom >= 0) {
        at = cellCentre(moveFrom) + Vec2(35, -35);
    } else if (mapId == 1 && Global::boardView) {
        // The first star is the level's goal: the hand points at it, just under the bar.
        const Vec2 p = convertToNodeSpace(Global::boardView->getScoreUIPos());
        at = p + Vec2(Global::boardView->getScoreUISize().width / 2 + 50, -50);
        if (engine::Node* star = Global::boardView->star1; star && star->getParent())
            at = Vec2(convertToNodeSpace(star->getParent()->convertToWorldSpace(star->getPosition())).x +
                          kHandTip,
                      p.y - kHandTip);
    } else if (mapId == 11) {
        at = Vec2(visibleOrigin.x + 20 + 42.5f - 15, visibleOrigin.y + 58 + 130);
    } else if (mapId == 12) {
        at = Vec2(visibleOrigin.x + 130 + 42.5f - 75, visibleOrigin.y + 58 + 130);
    } else if (mapId == 13) {
        at = cellCentre(76) + Vec2(35, -105);
    }
    hand->setPosition(at);

    if (moveDir != DirNone) {
        const Vec2 offset = gestureOffset(moveDir);
        hand->runAction(engine::Sequence::create({engine::MoveBy::create(kGestureTime, offset),
                                                  engine::MoveBy::create(kGestureTime, -offset),
                                                  engine::CallFunc::create([this] { showGuildTip(); })}));
    }
}

void NewGuild::showTalk() {
    if (talkNode) {
        talkNode->removeFromParent();
        talkNode = nullptr;
    }
    auto* bubble = engine::Sprite::create();
    const std::string textFile = "newGuild/" + std::to_string(mapId) + "_" + std::to_string(step) + ".png";
    engine::Sprite* fox = engine::Sprite::create(kFoxImage);
    engine::Sprite* back = engine::Sprite::create(kBubbleImage);
    engine::Sprite* text = engine::Sprite::create(textFile);
    if (!text) engine::log("NewGuild: [%s] the guide's text picture is missing", textFile.c_str());
    if (fox) {
        fox->setPosition((text ? text->getContentSize().width : 0) + kFoxGap, 0);
        bubble->addChild(fox);
    }
    if (back) bubble->addChild(back);
    if (text) bubble->addChild(text);
    addChild(bubble, 4);
    talkNode = bubble;
    engine::logDebug("SpriteWidth:%f", double(bubble->getContentSize().width));

    Vec2 p;
    BoardView* view = Global::boardView;
    if (moveFrom >= 0)
        p = cellCentre(moveFrom);
    else if (mapId == 1 && view)
        p = convertToNodeSpace(view->getScoreUIPos());
    else if (mapId == 11 && view)
        p = convertToNodeSpace(view->getPropsUIPos(1));
    else if (mapId == 12 && view)
        p = convertToNodeSpace(view->getPropsUIPos(2));
    else if (mapId == 13)
        p = cellCentre(76);
    const float y = isHudStepLevel() ? p.y + float(int(visibleOrigin.y + kTalkAboveProps)) : p.y - kTalkBelow;
    bubble->setPosition(kTalkX, y);
}

void NewGuild::delShowInfo() {
    holdClock(false);
    if (talkNode) talkNode->removeFromParent();
    if (tipSprite) tipSprite->removeFromParent();
    if (clipNode) clipNode->removeFromParent();
    talkNode = nullptr;
    tipSprite = nullptr;
    clipNode = nullptr;
    stencil = nullptr;
}

void NewGuild::bindGridMovePos() {
    MapBoard* board = Global::boardView ? Global::boardView->getBoard() : MapBoard::getInstance();
    if (!board) return;
    for (int cell : moveGrids) {
        MoveDirection d = cell == moveFrom ? moveDir : opposite(moveDir);
        if (d == DirNone) continue;
        board->setOnlyEnableGrid(cell, d);
    }
}

void NewGuild::MapBoardAllActionFinished() {
    if (waiting) {
        unschedule(kWaitKey + std::to_string(step));
        waiting = false;
    }
    ++step;
    engine::logDebug("this->step:%d", step);
    if (step > totalStep) {
        endGuild();
        return;
    }
    engine::logDebug("continue newGuild");
    showGuild();
}

void NewGuild::endGuild() {
    delShowInfo();
    if (getParent()) removeFromParent();
}

bool NewGuild::GuildEvent(engine::Touch* touch) {
    const Vec2 t = convertToNodeSpace(touch->getLocation());
    if (isHudStepLevel()) {
        const Vec2 corner = visibleOrigin + (mapId == 11 ? kPropsHole1 : kPropsHole2);
        const float x = float(int(corner.x)), y = float(int(corner.y));
        const bool inside = t.x >= x && t.x <= x + kPropsHoleSize && t.y >= y && t.y <= y + kPropsHoleSize;
        return !inside;
    }
    if (moveDir != DirNone) {
        const float half = kHalfCell * boardScale();
        for (int cell : moveGrids) {
            const Vec2 c = cellCentre(cell);
            const float cx = float(int(c.x)), cy = float(int(c.y));
            if (t.x >= cx - half && t.x <= cx + half && t.y >= cy - half && t.y <= cy + half) return false;
        }
        return true;
    }
    if (mapId == 1 || mapId == 13) {
        MapBoardAllActionFinished();
        return false;
    }
    return true;
}
