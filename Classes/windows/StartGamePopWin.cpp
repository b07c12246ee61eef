/*
 * Presents a level before play and, when confirmed, switches to the level scene. init tests the
 * level file first and keeps the outcome in problem_, which selects one of two forms: props and
 * target filled in from the map, or a message with the start button hidden. The confirm action
 * reads problem_ again, so a level that failed the test is not started from here. Props and target
 * are both filled from the same SysMap, while the prop counts come from the player's UserData.
 */
#include "windows/StartGamePopWin.h"

#include "app/Global.h"
#include "app/JniUtil.h"
#include "board/GameStatus.h"
#include "data/GoalSlots.h"
#include "data/LevelCheck.h"
#include "data/LevelKinds.h"
#include "data/LevelSource.h"
#include "data/SysMap.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/LabelAtlas.h"
#include "engine/Log.h"
#include "engine/Sprite.h"
#include "engine/ui/Widgets.h"
#include "player/UserData.h"
#include "windows/PublicPopWin.h"

using engine::Vec2;
using engine::ui::ImageView;
using engine::ui::Widget;

namespace {

namespace names {
constexpr const char* btStart = "btStart";
constexpr const char* btBack = "btbackInStart";
constexpr const char* btHelp = "btHelp";
constexpr const char* popStart = "popStart";
constexpr const char* imgTitle = "imgTitle";
// Used only for its position: init places the decoration sprite where this widget stands.
constexpr const char* decoration = "Image_31";
constexpr const char* levelLabel = "aLabelCheckCnt";
constexpr const char* levelLabelIcon = "Image_15";
constexpr const char* propButton = "btProp"; // + 1..4, children "img" and "aLabelCnt"
constexpr const char* propImage = "img";
constexpr const char* propCount = "aLabelCnt";
constexpr const char* scoreLabel = "labelTarget3";
constexpr const char* targetSlot = "ImgTarget"; // + 1..3
constexpr const char* targetItem = "imgitem";   // + 1..3
constexpr const char* walkerHome = "Image_34";
constexpr const char* problemLabel = "labelProblem";
constexpr const char* targetBox = "imgTargetBox";
constexpr const char* propsRow = "panelProps";
} // namespace names

constexpr const char* kDecorationImage = "UItex/start/img31.png";
constexpr const char* kTargetDigits = "num/mubiaofenshu.png";
// The goal in words over the targets: a label of its own, in the windows' ink.
constexpr const char* kGoalWordsName = "labelGoalWords";
constexpr float kGoalWordsSize = 30, kGoalWordsWidth = 460;
const engine::Color4B kGoalWordsInk(92, 41, 128, 255);
// The size of one digit in the kTargetDigits picture; a count of 120 is 3 * 19 = 57 wide.
constexpr int kTargetDigitWidth = 19, kTargetDigitHeight = 33;
// The level number's icon sits this far right of the label.
constexpr float kLevelIconGap = 23;
// Target slots: one, two or three centred by moving the first slot.
constexpr float kSlotShiftMax = 141, kSlotShiftStep = 47;

std::string str(int n) {
    return std::to_string(n);
}

// Level-wide errors stop a level (no goal, no limit, a board that cannot be filled). Errors in
// single cells, the star scores and the random power words are values the game repairs or
// ignores, so such a level still starts.
bool isUnplayable(const LevelIssue& issue) {
    // A cell index of 0 or more ties the issue to one cell, so only errors with a negative index
    // can block a level.
    if (!issue.error || issue.cell >= 0) return false;
    // rfind with position 0 matches only at the start of the text, so this is a "begins with"
    // test. It depends on the wording of the check's messages: rewording one of these two there
    // would make such levels unplayable.
    for (const char* repaired : {"star scores", "random power word"})
        if (issue.text.rfind(repaired, 0) == 0) return false;
    return true;
}

} // namespace

const std::vector<std::string>& StartGamePopWin::widgetNames() {
    // Holds 13 fixed names, 4 prop buttons and 3 pairs of slot and item, 23 in all. The names
    // "img" and "aLabelCnt" are left out; they are looked up inside each prop button.
    static const std::vector<std::string> list = [] {
        std::vector<std::string> v = {names::btStart,    names::btBack,         names::btHelp,
                                      names::popStart,   names::imgTitle,       names::decoration,
                                      names::levelLabel, names::levelLabelIcon, names::scoreLabel,
                                      names::walkerHome, names::problemLabel,   names::targetBox,
                                      names::propsRow};
        for (int i = 1; i <= 4; ++i)
            v.push_back(names::propButton + str(i));
        for (int i = 1; i <= 3; ++i) {
            v.push_back(names::targetSlot + str(i));
            v.push_back(names::targetItem + str(i));
        }
        return v;
    }();
    return list;
}

StartGamePopWin* StartGamePopWin::create(int mapId) {
    return engine::createAutoreleased<StartGamePopWin>(mapId);
}

// A level with a problem still returns true, because the window is needed to show the message.
// False means only that the base failed to initialise.
bool StartGamePopWin::init(int mapId) {
    if (!BaseUI::init()) return false;
    mapId_ = mapId;
    initWidget(kLayout, 2);
    bindConfirm(names::btStart);
    bindClose(names::btBack);
    bindButton(names::btHelp, [this](engine::Ref* s, TouchEventType t) { onHelp(s, t); });
    setDefaultButton(names::btStart);

    Widget* frame = getWidgetByName(names::popStart);
    Widget* anchor = getWidgetByName(names::decoration);
    if (frame && anchor) {
        if (engine::Sprite* deco = engine::Sprite::create(kDecorationImage)) {
            deco->setPosition(anchor->getPosition());
            frame->addChild(deco);
        }
    }
    // Comes before the file test and needs only mapId_, so the number is shown in the problem form
    // too.
    showLevel();

    problem_ = levelProblem(mapId_);
    // The map is asked for only once the file has passed. If it is null even then, the general
    // message below fills problem_, which must not stay empty, since the confirm action takes
    // empty as "can start".
    SysMap* map = problem_.empty() ? Global::getSysMap(mapId_) : nullptr;
    if (!map) {
        if (problem_.empty()) problem_ = "Level " + str(mapId_) + " cannot be loaded.";
        // The window tells the player; the log tells whoever looks into it (with the file's name).
        engine::log("StartGamePopWin: %s", problem_.c_str());
        showProblem();
        openPop(true);
        return true;
    }
    showProps(*map);
    showTarget(*map);
    // Once the window holds everything, so that it is fitted to the screen whole.
    openPop(true);
    return true;
}

void StartGamePopWin::showLevel() {
    // The text is set before the width is read, because the icon's place depends on it: a label 57
    // wide puts the icon at x 57 + 23 = 80.
    setValue(names::levelLabel, str(mapId_));
    Widget* label = getWidgetByName(names::levelLabel);
    if (!label) return;
    if (engine::Node* icon = label->getChildByName(names::levelLabelIcon))
        icon->setPositionX(label->getContentSize().width + kLevelIconGap);
}

void StartGamePopWin::showProps(const SysMap& map) {
    UserData* user = UserData::getInstance();
    for (int i = 1; i <= 4; ++i) {
        Widget* button = getWidgetByName(names::propButton + str(i));
        if (!button) continue;
        // Widget names count from 1 and propsId from 0, so btProp1 shows propsId[0].
        int p = map.propsId[i - 1];
        // The tag carries the prop's id, so the button can be traced back to its prop.
        button->setTag(p);
        // The id is part of the frame name: prop 3 loads "item_3.png" from a sprite sheet, not
        // from a file of its own.
        if (auto* img = dynamic_cast<ImageView*>(button->getChildByName(names::propImage)))
            img->loadTexture("item_" + str(p) + ".png", Widget::TextureResType::PLIST);
        if (auto* count = dynamic_cast<engine::ui::TextAtlas*>(button->getChildByName(names::propCount)))
            count->setString(str(user->getPropsCnt(p)));
    }
}

engine::Node* StartGamePopWin::makeTargetCount(int count) {
    engine::LabelAtlas* label =
        engine::LabelAtlas::create(str(count), kTargetDigits, kTargetDigitWidth, kTargetDigitHeight, '0');
    // Anchored at the middle of the bottom edge, so a longer number grows equally to both sides.
    // The result may be null, which the caller tests.
    if (label) label->setAnchorPoint(Vec2(0.5f, 0));
    return label;
}

void StartGamePopWin::showTarget(const SysMap& map) {
    showGoalWords(map);
    Widget* first = getWidgetByName(names::targetSlot + str(1));
    // Moves relative to the present place, so a second call would add to the first. For one, two
    // or three goals the shift is 141 - 47 * n, which gives 94, 47 or 0.
    auto moveFirst = [first](float dx) {
        if (first) first->setPositionX(first->getPositionX() + dx);
    };
    // A score goal shows a number in place of slots and returns before any slot is touched.
    if (map.targetType == MapTargetScore) {
        visible(names::scoreLabel, true);
        setTextValue(names::scoreLabel, str(map.targetValue));
        return;
    }
    const std::vector<GoalSlot> goals = GoalSlots::of(map);
    for (const GoalSlot& goal : goals) {
        // goal.slot, not the position in the list, picks the widget, so it has to match the 1 to 3
        // in the layout's names.
        Widget* slot = getWidgetByName(names::targetSlot + str(goal.slot));
        if (!slot) continue;
        slot->setVisible(true);
        if (auto* item = dynamic_cast<ImageView*>(getWidgetByName(names::targetItem + str(goal.slot))))
            item->loadTexture(goal.image);
        // Such a goal keeps its picture but gets no number.
        if (goal.count == GoalSlot::kUncounted) continue;
        if (engine::Node* label = makeTargetCount(goal.count)) {
            // The number's centre sits 20 in from the slot's right edge, and its bottom edge 4 up.
            label->setPosition(slot->getContentSize().width - 20, 4);
            slot->addChild(label, 4);
        }
    }
    // One slot stands in the middle; two or three are centred together.
    if (!goals.empty()) moveFirst(kSlotShiftMax - kSlotShiftStep * float(goals.size()));
    if (map.targetType == MapTargetWalker)
        if (auto* home = dynamic_cast<ImageView*>(getWidgetByName(names::walkerHome))) {
            home->loadTexture("walkhome.png", Widget::TextureResType::PLIST);
            home->setVisible(true);
        }
}

// What to do, with the count ("Break all 25 shells"), where the heading over the targets sits;
// a score goal says it with its own words and number.
void StartGamePopWin::showGoalWords(const SysMap& map) {
    if (map.targetType == MapTargetScore) return;
    Widget* heading = getWidgetByName(names::imgTitle);
    Widget* frame = getWidgetByName(names::popStart);
    const std::string words = LevelKinds::goalText(map);
    // An empty goal text adds no label, and neither does a layout without the heading or the
    // frame.
    if (!heading || !frame || words.empty()) return;
    engine::Label* label = engine::Label::createWithTTF(
        words, "", kGoalWordsSize, engine::Size(kGoalWordsWidth, 0), engine::TextHAlignment::CENTER);
    if (!label) return;
    label->setName(kGoalWordsName);
    label->setTextColor(kGoalWordsInk);
    label->setPosition(heading->getPosition());
    frame->addChild(label, heading->getLocalZOrder());
}

void StartGamePopWin::showProblem() {
    // showProps and showTarget do not run for such a level, so these two parts would show only
    // what the layout holds.
    visible(names::targetBox, false);
    visible(names::propsRow, false);
    visible(names::problemLabel, true);
    setTextValue(names::problemLabel, problem_);
    // Nothing to start: only help and back remain.
    visible(names::btStart, false);
}

// The tests go from the simplest to the strictest: the file exists, can be read, parses as a map,
// and passes the level check. The first failure is returned, so later tests may rely on the
// earlier ones.
std::string StartGamePopWin::levelProblem(int mapId) {
    const std::string path = SysMap::getFilePath(mapId);
    engine::FileUtils* files = engine::FileUtils::getInstance();
    if (!files->isFileExist(path))
        return "Level " + str(mapId) + " cannot be loaded: " + path + " is missing.";
    std::vector<uint8_t> bytes;
    if (!files->getDataFromFile(path, bytes))
        return "Level " + str(mapId) + " cannot be loaded: " + path + " cannot be read.";
    std::string error;
    // Built only to see whether it parses and to get the error text; the RefPtr lets it go on
    // return, and init obtains its map from Global.
    engine::RefPtr<SysMap> map = SysMap::createFromData(mapId, bytes, path, &error);
    if (!map) return "Level " + str(mapId) + " cannot be loaded: " + path + ": " + error;
    // The same bytes are read a second time into LevelWords, the form that LevelCheck takes.
    LevelWords words{};
    if (!LevelSource::fromBytes(bytes, words)) return "Level " + str(mapId) + " cannot be loaded: " + path;
    // Issues that do not block are passed over, so a level whose sole error lies in cell 12 still
    // yields "".
    for (const LevelIssue& issue : LevelCheck::check(words))
        if (isUnplayable(issue))
            return "Level " + str(mapId) + " cannot be played (" + path + "): " + issue.text;
    return "";
}

void StartGamePopWin::onHelp(engine::Ref*, TouchEventType type) {
    // Acts on the press, not the release, and leaves this window open beneath the help.
    if (type == TouchEventType::BEGAN) PublicPopWin::showHelpWin();
}

void StartGamePopWin::btConfirmCallBack() {
    // Hiding btStart does not change the default button chosen in init, so the problem is tested
    // here as well; confirming then just closes the window.
    if (!problem_.empty()) {
        closePopWin();
        return;
    }
    UserData* user = UserData::getInstance();
    // Only a test: no heart is taken here. With none left, the window closes before the tip is
    // shown.
    if (user->getAP() < 1) {
        closePopWin();
        PublicPopWin::showTip(TipNoHeart);
        return;
    }
    closePopWin();
    JniUtil::stat(StatLevelStart, 0, mapId_, 1);
    Global::changeScene(WOT_BOARD, mapId_);
}

void StartGamePopWin::btBackCallBack() {
    closePopWin();
    engine::Scene* running = engine::Director::getInstance()->getRunningScene();
    // Over the level scene, going back means returning to the map; on the map, closing is enough.
    // The scene's tag is compared with WOT_BOARD to tell the two apart.
    if (running && running->getTag() == WOT_BOARD) Global::changeScene(WOT_MAIN);
}
