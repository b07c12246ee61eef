/*
 * Shows the new-player guide over a level, one step at a time: a dark cover with holes, a pointing
 * hand and a speech bubble. Entering the scene starts the first step; showGuild() loads its table
 * row into the step fields, holds the board's clock and draws. The drawing and touch methods read
 * those fields, so the row must be loaded first. A move on the board clears the pictures and frees
 * the clock, and the end of the board's actions, a timeout or a tap brings the next step. After
 * the last step the layer removes itself.
 */
#include "level/NewGuild.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/GameEvent.h"
#include "board/MapBoard.h"
#include "data/DesignSize.h"
#include "engine/Actions.h"
#include "engine/ClippingNode.h"
#include "engine/Director.h"
#include "engine/DrawNode.h"
#include "engine/EventDispatcher.h"
#include "engine/Events.h"
#include "engine/Log.h"
#include "engine/Sprite.h"
#include "engine/ui/Widgets.h"
#include "level/BoardView.h"
#include "level/Star.h"

using engine::Vec2;

namespace {

constexpr const char* kHandImage = "newGuild/guildtip.png";
constexpr const char* kFoxImage = "newGuild/dibi.png";
constexpr const char* kBubbleImage = "newGuild/di.png";
const std::string kWaitKey = "NewGuild::wait";
// Half a cell's side at board scale 1, multiplied by boardScale() for holes and touch tests: at
// scale 0.8 it is 28, so a hole is 56 wide.
constexpr float kHalfCell = 35;
// The hand's fingertip lies this far left of and above the centre of its picture.
constexpr float kHandTip = 35;
// The props buttons the props steps point at: bottom-left corners from the visible origin on the
// design screen (used when the level scene has no such button), and how far right of the hole's
// middle the hand (turned over) stands, above the hole. All shrink with the bottom bar.
constexpr float kPropsHoleSize = 85, kHandAboveProps = 130;
struct PropsHole {
    Vec2 corner;
    float handDx;
};
const PropsHole kPropsHoles[] = {{Vec2(20, 58), -15}, {Vec2(130, 58), -75}};
// Button 2 takes the second entry and any other number the first, so the index stays inside the
// table.
const PropsHole& propsHole(int button) {
    return kPropsHoles[button == 2 ? 1 : 0];
}
// The bubble keeps this far from the edges of the visible area.
constexpr float kTalkMargin = 4;
// The hand at an exit: right of and under the cell above it.
const Vec2 kExitHand(35, -105);
constexpr float kTalkX = 249, kTalkBelow = 204, kTalkAboveProps = 260, kFoxGap = 18;

// In a swap the second cell's piece travels against the first one's; a step without a direction
// stays without one.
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

// How far the hand travels to show the swap, in layer units with y growing upwards, so DirUp is
// positive.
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

} // namespace

MapBoard* NewGuild::board() const {
    return view ? view->getBoard() : nullptr;
}

float NewGuild::boardScale() const {
    MapBoard* b = board();
    return b ? b->getScale() : 1.0f;
}

void NewGuild::holdClock(bool held) {
    if (MapBoard* b = board()) b->setClockHeld(held);
}

// These are the levels that have rows in stepRows(). Nothing checks one list against the other, so
// change them together.
const std::vector<int>& NewGuild::newGuildMapList() {
    static const std::vector<int> list = {1, 2, 3, 4, 5, 6, 10, 11, 12, 13};
    return list;
}

bool NewGuild::isExistsNewGuild(int id) {
    const auto& list = newGuildMapList();
    return std::find(list.begin(), list.end(), id) != list.end();
}

namespace {

// Step numbers count from 1 within a level and must have no gaps, because play goes through them
// by adding one.
struct Row {
    int level, step;
    NewGuild::Step data;
};

// Every step of every guide. Level 1 ends on the score bar; levels 11 and 12 point at a props
// button; level 13 shows a drop-out piece, then the exit under cell 76 it leaves by.
const std::vector<Row>& stepRows() {
    using Aim = NewGuild::Aim;
    // Cells are numbered nine to a row, growing downwards. Level 1, step 1 opens holes at 13, 22,
    // 31 and 30 and asks for 30 to go right: its piece lands on 31, in the column of 13 and 22.
    static const std::vector<Row> rows = {
        {1, 1, {{13, 22, 31, 30}, {30, 31}, 30, DirRight}},
        {1, 2, {{}, {}, -1, DirNone, Aim::ScoreBar, 0, true}},
        {2, 1, {{5, 12, 13, 14, 15}, {5, 14}, 5, DirDown}},
        {2, 2, {{14, 22, 23, 24}, {23, 14}, 14, DirDown}},
        {3, 1, {{3, 4, 5, 6, 14, 23}, {5, 6}, 6, DirLeft}},
        {3, 2, {{23, 31, 32, 33}, {23, 32}, 23, DirDown}},
        {4, 1, {{32, 41}, {32, 41}, 32, DirDown}},
        {5, 1, {{14, 23, 32, 33, 41, 50}, {32, 33}, 32, DirRight}},
        {5, 2, {{50, 51}, {50, 51}, 50, DirRight}},
        {6, 1, {{5, 12, 13, 14}, {5, 14}, 5, DirDown}},
        {10, 1, {{22, 23}, {22, 23}, 22, DirRight}},
        {11, 1, {{}, {}, -1, DirNone, Aim::PropsButton, 1}},
        {12, 1, {{}, {}, -1, DirNone, Aim::PropsButton, 2}},
        {13, 1, {{4}, {}, 4, DirNone, Aim::Cells, 0, true}},
        {13, 2, {{}, {}, -1, DirNone, Aim::ExitBelow, 76, true}},
    };
    return rows;
}

} // namespace

// Takes the highest step number rather than the number of rows; a level without rows gives 0.
int NewGuild::stepCount(int id) {
    int n = 0;
    for (const Row& r : stepRows())
        if (r.level == id) n = std::max(n, r.step);
    return n;
}

// A level and step without a row give a default Step instead of an error.
NewGuild::Step NewGuild::stepData(int id, int n) {
    for (const Row& r : stepRows())
        if (r.level == id && r.step == n) return r.data;
    return Step{};
}

// mapId must be set before init(), which picks the first step from it. The guide comes back
// auto-released, so the caller has to add it to a parent to keep it.
NewGuild* NewGuild::create(int id, BoardView* view) {
    auto* guide = new NewGuild();
    guide->mapId = id;
    guide->view = view;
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

// The bus callbacks capture this guide, so both registrations must go before it does. A guide that
// never entered a scene has none to remove.
NewGuild::~NewGuild() {
    if (listening) {
        GameEvent::removeEventListener(this, GameEventName::MapBoardAllActionFinished);
        GameEvent::removeEventListener(this, GameEventName::MapBoardItemMoved);
    }
}

// A node can enter a scene more than once; `listening` lets the set-up run only the first time, so
// the callbacks are not doubled and the current step is not started again. Without a given view,
// the parent is used if it is a BoardView.
void NewGuild::onEnter() {
    engine::Layer::onEnter();
    if (listening) return;
    if (!view) view = dynamic_cast<BoardView*>(getParent());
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

// Every step field is overwritten, so nothing of the previous step, such as its direction or aim,
// leaks into the next.
void NewGuild::setOtherData() {
    showGrids.clear();
    moveGrids.clear();
    const Step s = stepData(mapId, step);
    showGrids = s.showGrids;
    moveGrids = s.moveGrids;
    moveFrom = s.moveFrom;
    moveDir = s.moveDir;
    aim = s.aim;
    aimIndex = s.aimIndex;
    tapMovesOn = s.tapMovesOn;
}

// Goes from the grid's parent through world space into this layer, so the board's position and
// scale are included. Without a board, a cell or the cell's parent the result is (0, 0).
Vec2 NewGuild::cellCentre(int cell) const {
    MapBoard* b = board();
    MapGrid* grid = b ? b->getGridByPos(cell) : nullptr;
    if (!grid || !grid->getParent()) return Vec2(0, 0);
    return convertToNodeSpace(grid->getParent()->convertToWorldSpace(grid->getPosition()));
}

// Visible width against the design width, at most 1: on a screen with 0.8 of the design width the
// props hole is 68 wide instead of 85.
float NewGuild::hudShrink() const {
    return std::min(1.0f, engine::Director::getInstance()->getVisibleSize().width / kDesignWidth);
}

// The hole, the hand and the touch test all use this rectangle, so they agree. At full size the
// fallback for button 1 has its centre 62.5 right of and 100.5 above the visible origin, which
// puts the corner back at (20, 58).
engine::Rect NewGuild::propsHoleRect() const {
    const float side = kPropsHoleSize * hudShrink();
    Vec2 centre = visibleOrigin + propsHole(aimIndex).corner + Vec2(side / 2, side / 2);
    // Where the bottom bar really put the button: it shrinks and moves on narrow screens.
    if (engine::Node* button = view ? view->getWidgetByName("btDaoju" + std::to_string(aimIndex)) : nullptr) {
        const engine::Size size = button->getContentSize();
        centre = convertToNodeSpace(button->convertToWorldSpace(Vec2(size.width / 2, size.height / 2)));
    }
    return engine::Rect(centre.x - side / 2, centre.y - side / 2, side, side);
}

// Draws into the current stencil, so it may be called only after drawStep() has made one. The
// corners run round the outline, as a polygon needs.
void NewGuild::addHole(const Vec2& bottomLeft, const Vec2& topRight) {
    const Vec2 corners[4] = {bottomLeft, Vec2(topRight.x, bottomLeft.y), topRight,
                             Vec2(bottomLeft.x, topRight.y)};
    stencil->drawSolidPoly(corners, 4, engine::Color4F(1, 1, 1, 1));
}

void NewGuild::showGuild() {
    setOtherData();
    holdClock(true);
    drawStep();

    // These steps wait for the player and have no timeout. A props step has no moveGrids, so
    // binding does nothing for it.
    if (moveDir != DirNone || aim == Aim::PropsButton) {
        bindGridMovePos();
    } else {
        // A key of its own per step: this may run inside the previous step's wait, whose
        // one-shot entry goes when its callback returns.
        waiting = true;
        scheduleOnce([this](float dt) { waitThenNext(dt); }, kWaitTime, kWaitKey + std::to_string(step));
    }
}

// The origin is read again because the fallback props hole and the height of the props bubble are
// counted from it.
void NewGuild::relayout() {
    visibleOrigin = engine::Director::getInstance()->getVisibleOrigin();
    if (clipNode) drawStep(); // only while a step shows: its swap or wait goes on as it was
}

// Draws the step from the fields alone and may be repeated: the old cover goes here, while
// showGuildTip() and showTalk() replace their own pictures. It neither binds moves nor starts a
// wait.
void NewGuild::drawStep() {
    if (clipNode) {
        clipNode->removeFromParent();
        clipNode = nullptr;
        stencil = nullptr;
    }

    const engine::Size win = engine::Director::getInstance()->getWinSize();
    auto* dark = engine::LayerColor::create(engine::Color4B(0, 0, 0, kOverlayOpacity), win.width, win.height);
    stencil = engine::DrawNode::create();
    auto* clip = engine::ClippingNode::create(stencil);
    // Inverted, the clip shows the dark layer everywhere except where the stencil is drawn, which
    // turns the stencil's shapes into holes.
    clip->setInverted(true);
    clip->addChild(dark);
    addChild(clip, 1);
    clipNode = clip;

    auto* listener = engine::EventListenerTouchOneByOne::create();
    // A touch that GuildEvent() claims by returning true stops at the cover; one it declines goes
    // on to the board or the button beneath.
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
    if (aim == Aim::ScoreBar && view) {
        const Vec2 p = convertToNodeSpace(view->getScoreUIPos());
        const engine::Size s = view->getScoreUISize();
        addHole(p, p + Vec2(s.width, s.height));
    } else if (aim == Aim::PropsButton) {
        const engine::Rect hole = propsHoleRect();
        addHole(hole.origin, Vec2(hole.getMaxX(), hole.getMaxY()));
    } else if (aim == Aim::ExitBelow) {
        const Vec2 c = cellCentre(aimIndex);
        // Half a cell high and directly under the cell's lower edge: at scale 1 it spans from 70
        // to 35 below the cell's centre.
        addHole(Vec2(c.x - half, c.y - 2 * half), Vec2(c.x + half, c.y - half));
    }

    showGuildTip();
    showTalk();
}

void NewGuild::waitThenNext(float) {
    // Cleared first, so that the next call does not unschedule the very entry whose callback is
    // running.
    waiting = false;
    MapBoardAllActionFinished();
}

// Replaces the hand instead of moving it, so it serves a new step, a new layout and each repeat of
// the gesture alike.
void NewGuild::showGuildTip() {
    if (tipSprite) {
        tipSprite->removeFromParent();
        tipSprite = nullptr;
    }
    engine::Sprite* hand = engine::Sprite::create(kHandImage);
    if (!hand) hand = engine::Sprite::create(); // the art is missing: the gesture still runs
    if (aim == Aim::PropsButton) hand->setRotation(180);
    addChild(hand, 3);
    tipSprite = hand;

    Vec2 at;
    // A start cell wins over the aim. Level 13's first step has moveFrom 4 but no direction, so
    // the hand stands still at that cell.
    if (moveFrom >= 0) {
        // Makes up for the fingertip's offset: for a cell centre at (200, 300) the picture goes to
        // (235, 265) and the tip touches the centre.
        at = cellCentre(moveFrom) + Vec2(35, -35);
    } else if (aim == Aim::ScoreBar && view) {
        // The first star is the level's goal: the hand points at it, just under the bar.
        const Vec2 p = convertToNodeSpace(view->getScoreUIPos());
        // Used when the first star is not there: a little right of the bar's middle and 50 under
        // its lower edge.
        at = p + Vec2(view->getScoreUISize().width / 2 + 50, -50);
        if (engine::Node* star = view->star1; star && star->getParent())
            at = Vec2(convertToNodeSpace(star->getParent()->convertToWorldSpace(star->getPosition())).x +
                          kHandTip,
                      p.y - kHandTip);
    } else if (aim == Aim::PropsButton) {
        const engine::Rect hole = propsHoleRect();
        const float shrink = hudShrink();
        hand->setScale(shrink);
        // At full size the hand for button 2 stands 75 left of the hole's middle and 130 above its
        // lower edge, so 45 above its top.
        at = Vec2(hole.getMidX() + propsHole(aimIndex).handDx * shrink,
                  hole.getMinY() + kHandAboveProps * shrink);
    } else if (aim == Aim::ExitBelow) {
        at = cellCentre(aimIndex) + kExitHand;
    }
    hand->setPosition(at);

    if (moveDir != DirNone) {
        const Vec2 offset = gestureOffset(moveDir);
        // Out, back, then a new hand with the cell's position read afresh; the gesture repeats
        // until the hand is removed.
        hand->runAction(engine::Sequence::create({engine::MoveBy::create(kGestureTime, offset),
                                                  engine::MoveBy::create(kGestureTime, -offset),
                                                  engine::CallFunc::create([this] { showGuildTip(); })}));
    }
}

// An empty sprite holds the fox, the bubble and the text, added in that order so that the text
// lies on top. The text is a picture per step, such as "newGuild/3_2.png" for level 3, step 2; a
// missing picture is left out.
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
        // The fox stands right of the text by the text's full width plus the gap: 218 for a text
        // 200 wide.
        fox->setPosition((text ? text->getContentSize().width : 0) + kFoxGap, 0);
        bubble->addChild(fox);
    }
    if (back) bubble->addChild(back);
    if (text) bubble->addChild(text);
    addChild(bubble, 4);
    talkNode = bubble;
    engine::logDebug("SpriteWidth:%f", double(bubble->getContentSize().width));

    Vec2 p;
    if (moveFrom >= 0)
        p = cellCentre(moveFrom);
    else if (aim == Aim::ScoreBar && view)
        p = convertToNodeSpace(view->getScoreUIPos());
    else if (aim == Aim::PropsButton && view)
        p = convertToNodeSpace(view->getPropsUIPos(aimIndex));
    else if (aim == Aim::ExitBelow)
        p = cellCentre(aimIndex);
    // The bubble hangs 204 below what it explains, but stands above a props button, which sits at
    // the bottom of the screen. fitTalk() then corrects the place.
    const float y =
        aim == Aim::PropsButton ? p.y + float(int(visibleOrigin.y + kTalkAboveProps)) : p.y - kTalkBelow;
    bubble->setPosition(kTalkX, y);
    fitTalk(bubble);
}

// The bubble, its fox and text, whole inside the visible area: moved in from an edge it crosses,
// and made smaller where the area is narrower than the bubble (a tall phone).
void NewGuild::fitTalk(engine::Node* bubble) {
    // The box starts inside out, so the first part sets all four sides; with no parts it stays so
    // and the function returns before dividing by its size.
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (engine::Node* part : bubble->getChildren()) {
        const engine::Rect r = part->getBoundingBox();
        x0 = std::min(x0, r.getMinX());
        y0 = std::min(y0, r.getMinY());
        x1 = std::max(x1, r.getMaxX());
        y1 = std::max(y1, r.getMaxY());
    }
    if (x1 <= x0 || y1 <= y0) return;
    engine::Director* director = engine::Director::getInstance();
    const Vec2 lo = convertToNodeSpace(director->getVisibleOrigin()) + Vec2(kTalkMargin, kTalkMargin);
    const engine::Size visible = director->getVisibleSize();
    const float roomW = visible.width - 2 * kTalkMargin, roomH = visible.height - 2 * kTalkMargin;
    // The tighter of width and height decides, and the bubble is never enlarged: parts 500 wide in
    // a room of 400 give 0.8.
    const float scale = std::min({1.0f, roomW / (x1 - x0), roomH / (y1 - y0)});
    bubble->setScale(scale);
    const Vec2 p = bubble->getPosition();
    // The parts' edges are relative to the bubble's position, so they are scaled before clamping.
    // With x0 = -100, scale 1 and lo.x = 4, x is at least 104. If both sides conflict, the left
    // and lower edges win.
    const float x = std::max(lo.x - x0 * scale, std::min(p.x, lo.x + roomW - x1 * scale));
    const float y = std::max(lo.y - y0 * scale, std::min(p.y, lo.y + roomH - y1 * scale));
    bubble->setPosition(x, y);
}

// Lets the clock run and takes the pictures away, but keeps the step number and data for the next
// advance. The pointers are cleared so that a second call, as from endGuild(), does no harm and
// relayout() sees that no step is showing.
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
    MapBoard* b = view ? view->getBoard() : MapBoard::getInstance();
    if (!b) return;
    for (int cell : moveGrids) {
        // Both cells of the pair are bound, so the swap can start from either: in level 2, step 2,
        // cell 14 gets DirDown and cell 23 gets DirUp.
        MoveDirection d = cell == moveFrom ? moveDir : opposite(moveDir);
        if (d == DirNone) continue;
        b->setOnlyEnableGrid(cell, d);
    }
}

// Reached from the board's event, the end of a wait and a tap.
void NewGuild::MapBoardAllActionFinished() {
    if (waiting) {
        // A wait cut short must be cancelled before `step` grows, since the key holds the step
        // number: a tap in level 13's first step removes the entry ending in 1, and the next step
        // schedules one ending in 2.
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

// The clock is released before the layer goes. Removal can destroy the guide, so it comes last,
// and the callers touch no member after it.
void NewGuild::endGuild() {
    delShowInfo();
    if (getParent()) removeFromParent();
}

// True keeps the touch at the cover, false lets it through. In a props step only the hole lets
// touches through.
bool NewGuild::GuildEvent(engine::Touch* touch) {
    const Vec2 t = convertToNodeSpace(touch->getLocation());
    if (aim == Aim::PropsButton) {
        const engine::Rect hole = propsHoleRect();
        const float x = float(int(hole.getMinX())), y = float(int(hole.getMinY()));
        const bool inside = t.x >= x && t.x <= x + hole.size.width && t.y >= y && t.y <= y + hole.size.height;
        return !inside;
    }
    if (moveDir != DirNone) {
        const float half = kHalfCell * boardScale();
        for (int cell : moveGrids) {
            const Vec2 c = cellCentre(cell);
            // The centre is cut to whole units before the test: a centre x of 122.6 at scale 1
            // accepts touches from 87 to 157.
            const float cx = float(int(c.x)), cy = float(int(c.y));
            if (t.x >= cx - half && t.x <= cx + half && t.y >= cy - half && t.y <= cy + half) return false;
        }
        return true;
    }
    // Applies to level 1's score bar step and both steps of level 13: a tap anywhere ends them
    // before their timeout. The guide may be gone after the call, so only a constant is returned.
    if (tapMovesOn) {
        MapBoardAllActionFinished();
        return false;
    }
    return true;
}
