#include "windows/TargetPopWin.h"

#include <algorithm>

#include "app/Global.h"
#include "board/GameStatus.h"
#include "data/GoalSlots.h"
#include "data/LevelKinds.h"
#include "data/SysMap.h"
#include "engine/Actions.h"
#include "engine/Label.h"
#include "engine/LabelAtlas.h"
#include "engine/Sprite.h"
#include "engine/ui/Widgets.h"

using engine::Vec2;
using engine::ui::ImageView;
using engine::ui::Widget;

namespace {

namespace names {
constexpr const char* popTarget = "popTarget";
constexpr const char* tapArea = "popTargetpanel";
constexpr const char* scoreLabel = "labelTarget3";
constexpr const char* walkerPlace = "labelTarget1";
constexpr const char* targetSlot = "ImgTarget_"; // + 1..3
constexpr const char* targetItem = "imgitem";    // + 1..3
constexpr const char* tapHint = "labelTapHint";
} // namespace names

// The window goes by itself: the hint says so, and what starts when it goes.
constexpr const char* kHintMoves = "Play starts by itself in a moment.\nTap to start now.";
constexpr const char* kHintSeconds = "The clock starts by itself in a moment.\nTap to start now.";

constexpr const char* kTargetDigits = "num/mubiaofenshu.png";
// The goal in words, between the targets and the tap hint, in the windows' ink.
constexpr const char* kGoalWordsName = "labelGoalWords";
constexpr float kGoalWordsSize = 28, kGoalWordsWidth = 480, kGoalWordsY = 132;
const engine::Color4B kGoalWordsInk(92, 41, 128, 255);
constexpr int kTargetDigitWidth = 19, kTargetDigitHeight = 33;
constexpr float kSlotShiftMax = 135, kSlotShiftStep = 45, kShellShift = 90, kWalkerShift = 94;
// The house at the left of the walkers' home picture (house and words), and its gap from the slot.
constexpr float kHomeHouseWidth = 44, kHomeGap = 16;

std::string str(int n) {
    return std::to_string(n);
}

} // namespace

const std::vector<std::string>& TargetPopWin::widgetNames() {
    static const std::vector<std::string> list = [] {
        std::vector<std::string> v = {names::popTarget, names::tapArea, names::scoreLabel, names::walkerPlace,
                                      names::tapHint};
        for (int i = 1; i <= 3; ++i) {
            v.push_back(names::targetSlot + str(i));
            v.push_back(names::targetItem + str(i));
        }
        return v;
    }();
    return list;
}

namespace {
TargetPopWin::Callback& defaultDone() {
    static TargetPopWin::Callback callback;
    return callback;
}
} // namespace

void TargetPopWin::setDefaultDone(const Callback& onDone) {
    defaultDone() = onDone;
}

TargetPopWin* TargetPopWin::create(MapLimit limitType, int mapId, const Callback& onDone) {
    return engine::createAutoreleased<TargetPopWin>(limitType, mapId, onDone);
}

bool TargetPopWin::init(MapLimit limitType, int mapId, const Callback& onDone) {
    if (!BaseUI::init()) return false;
    limitType_ = limitType;
    onDone_ = onDone ? onDone : defaultDone();
    mapId_ = mapId > 0 ? mapId : Global::currMapId;
    addDimLayer();
    initWidget(kLayout, 2);
    Widget* panel = getWidgetByName(names::popTarget);
    if (panel) {
        panel->setAnchorPoint(Vec2(0, 0));
        fitPanel();
        panel->setPosition(getPosX(), kStartY);
        panelPlaced_ = true;
    }
    bindButton(names::tapArea, [this](engine::Ref*, TouchEventType type) {
        if (type != TouchEventType::BEGAN) return;
        // The tap replaces the rest of the drop-in and the pause.
        if (Widget* frame = getWidgetByName(names::popTarget)) frame->stopAllActions();
        close(this, TouchEventType::ENDED);
    });
    if (panel) {
        panel->runAction(engine::Sequence::create(
            {engine::EaseElasticOut::create(engine::MoveTo::create(kOpenTime, getPos()), kOpenElasticPeriod),
             engine::DelayTime::create(kRestTime),
             engine::CallFunc::create([this, panel] { close(panel, TouchEventType::ENDED); })}));
    }
    showTarget();
    setTextValue(names::tapHint, limitType_ == MapLimitTime ? kHintSeconds : kHintMoves);
    return true;
}

void TargetPopWin::showTarget() {
    SysMap* map = Global::getSysMap(mapId_);
    if (!map) return;
    showGoalWords(*map);
    Widget* first = getWidgetByName(names::targetSlot + str(1));
    auto moveFirst = [first](float dx) {
        if (first) first->setPositionX(first->getPositionX() + dx);
    };
    if (map->targetType == MapTargetScore) {
        visible(names::scoreLabel, true);
        setTextValue(names::scoreLabel, str(map->targetValue));
        return;
    }
    const std::vector<GoalSlot> goals = GoalSlots::of(*map);
    for (const GoalSlot& goal : goals) {
        Widget* slot = getWidgetByName(names::targetSlot + str(goal.slot));
        if (!slot) continue;
        slot->setVisible(true);
        if (goal.count != GoalSlot::kUncounted) {
            engine::LabelAtlas* count = engine::LabelAtlas::create(
                str(goal.count), kTargetDigits, kTargetDigitWidth, kTargetDigitHeight, '0');
            if (count) {
                count->setAnchorPoint(Vec2(1, 0));
                count->setPosition(slot->getContentSize().width, -6);
                slot->addChild(count, 4);
            }
        }
        if (auto* item = dynamic_cast<ImageView*>(getWidgetByName(names::targetItem + str(goal.slot))))
            item->loadTexture(goal.image);
    }
    // Two or three slots are centred together; the shells' and the walkers' slot have places of
    // their own (the walkers' home stands beside theirs).
    switch (map->targetType) {
    case MapTargetShell:
        moveFirst(kShellShift);
        visible(names::scoreLabel, false);
        break;
    case MapTargetWalker:
        moveFirst(kWalkerShift);
        if (Widget* place = getWidgetByName(names::walkerPlace); first && place) {
            place->setVisible(false);
            // Only the house of the home picture, right of the walkers' slot: the goal words
            // under the slots already say what to do, so its own words would lie over them.
            if (engine::Sprite* home = engine::Sprite::createWithSpriteFrameName("walkhome.png")) {
                const engine::Rect art = home->getTextureRect();
                home->setTextureRect(engine::Rect(
                    art.origin, engine::Size(std::min(art.size.width, kHomeHouseWidth), art.size.height)));
                home->setAnchorPoint(Vec2(0, 0.5f));
                home->setPosition(first->getContentSize().width + kHomeGap,
                                  first->getContentSize().height / 2);
                first->addChild(home, 1);
            }
        }
        break;
    default:
        if (!goals.empty()) moveFirst(kSlotShiftMax - kSlotShiftStep * float(goals.size()));
        break;
    }
}

// What to do, with the count ("Bring 4 acorns down and out"), under the targets; a score goal
// says it with its own words and number.
void TargetPopWin::showGoalWords(const SysMap& map) {
    if (map.targetType == MapTargetScore) return;
    Widget* frame = getWidgetByName(names::popTarget);
    const std::string words = LevelKinds::goalText(map);
    if (!frame || words.empty()) return;
    engine::Label* label = engine::Label::createWithTTF(
        words, "", kGoalWordsSize, engine::Size(kGoalWordsWidth, 0), engine::TextHAlignment::CENTER);
    if (!label) return;
    label->setName(kGoalWordsName);
    label->setTextColor(kGoalWordsInk);
    label->setPosition(frame->getContentSize().width / 2, kGoalWordsY);
    frame->addChild(label, 3);
}

void TargetPopWin::btBackCallBack() {
    if (closed_) return;
    closed_ = true;
    if (onDone_) onDone_();
    closePopWin();
}
