/*
 * Works out how near a lost level came to its target and offers another try or the way back to the
 * map. init opens the window and then calls showOutcome, which pairs the live board with the
 * level's record and lets outcomeOf turn them into texts. The board supplies what is left and the
 * record what there was at the start, so the window has to be made while the board still holds the
 * level in result_. Both buttons close the window before moving on.
 */
#include "windows/FailedPopWin.h"

#include <algorithm>

#include "app/Global.h"
#include "app/JniUtil.h"
#include "board/GameStatus.h"
#include "board/MapBoard.h"
#include "data/SysMap.h"
#include "data/SysMapGrid.h"
#include "windows/Notice.h"
#include "windows/PublicPopWin.h"

using engine::Vec2;
using engine::ui::Widget;

namespace {

namespace names {
constexpr const char* levelLabel = "aLabelCheckCnt_0";
constexpr const char* levelLabelIcon = "Image_15_0";
constexpr const char* btAgain = "btAgain";
constexpr const char* btBack = "backInFail";
constexpr const char* goal = "labelFailGoal";
constexpr const char* score = "labelFailScore";
constexpr const char* word = "labelFailWord";
} // namespace names

constexpr const char* kCloseWord = "So close! Have another go.";
constexpr const char* kWord = "Have another go!";

std::string ofTarget(long long reached, long long needed) {
    return Notice::grouped(reached) + " of " + Notice::grouped(needed);
}

// A target of zero is never close; without that test 0 of 0 would pass. With 25 needed the
// threshold is 21.25, so 22 counts as close and 21 does not.
bool isClose(long long reached, long long needed) {
    return needed > 0 && double(reached) >= FailedPopWin::kCloseShare * double(needed);
}

constexpr float kLevelIconGap = 26;
const Vec2 kAgainPosition(250, 74);

} // namespace

FailedPopWin::Outcome FailedPopWin::outcomeOf(const MapBoard& board, const SysMap& record) {
    Outcome out;
    const long long score = board.getScore();
    long long reached = 0, needed = 0;
    std::string what;
    // For goals other than score, progress is the starting amount minus what the board still has
    // left. An unlisted target type leaves `what` empty and `needed` at 0, which ends in blank
    // texts and "not close".
    switch (board.getTargetType()) {
    case MapTargetScore:
        reached = score;
        needed = std::max(0, board.getTargetValue());
        break;
    case MapTargetShell:
        what = "Shells broken: ";
        for (int i = 0; i < SysMap::kGridCount; ++i) {
            engine::RefPtr<SysMapGrid> cell(record.getGrid(i));
            // A cell adds one whatever its shellCnt. With 25 such cells and 7 left on the board,
            // the text reads "18 of 25".
            if (cell && cell->isExist && cell->shellCnt > 0) ++needed;
        }
        reached = std::max(0LL, needed - board.getShellCnt());
        break;
    case MapTargetClear:
    case MapTargetDropOut: {
        what = board.getTargetType() == MapTargetClear ? "Pieces cleared: " : "Brought out: ";
        const int slots = board.getTargetType() == MapTargetClear ? 3 : 2;
        // Each slot is clamped on its own before it is added, so clearing too many of one kind
        // can't make up for another. A slot that starts at 10 with 3 left adds 7; with -2 left it
        // adds 10, not 12.
        for (int i = 0; i < slots; ++i) {
            const long long start = std::max(0, record.needClearCnt[i]);
            needed += start;
            reached += std::clamp<long long>(start - board.getNeedClearCnt()[i], 0, start);
        }
        break;
    }
    case MapTargetWalker:
        what = "Walkers home: ";
        needed = std::max(0, record.targetValue);
        reached = std::clamp<long long>(needed - board.getTargetValue(), 0, needed);
        break;
    default:
        break;
    }
    // This replaces whatever the switch counted, because that count would show a finished goal.
    // With a score of 800 and a first star at 900 the texts give 800 of 900, and the result is
    // close since 800 is above 765.
    if (board.isTargetDone()) {
        // The goal was met but the score earned no star: the score is what fell short.
        const long long star = board.getStarScore()[0];
        out.goal = "Goal reached!";
        out.score = "Score " + ofTarget(score, star) + " for a star";
        out.isClose = isClose(score, star);
        return out;
    }
    // A score goal leaves out.score empty, as its goal line already carries the score.
    if (board.getTargetType() == MapTargetScore) {
        out.goal = "Score " + ofTarget(reached, needed);
    } else if (!what.empty()) {
        out.goal = what + ofTarget(reached, needed);
        out.score = "Score " + Notice::grouped(score);
    }
    out.isClose = isClose(reached, needed);
    return out;
}

const std::vector<std::string>& FailedPopWin::widgetNames() {
    static const std::vector<std::string> list = {names::levelLabel, names::levelLabelIcon, names::btAgain,
                                                  names::btBack,     names::goal,           names::score,
                                                  names::word};
    return list;
}

FailedPopWin* FailedPopWin::create(FailedType type, const LevelResult& result,
                                   const std::function<void()>& onDone) {
    return engine::createAutoreleased<FailedPopWin>(type, result, onDone);
}

FailedPopWin* FailedPopWin::create(FailedType type, const std::function<void()>& onDone) {
    LevelResult result;
    // The other fields of the result keep their defaults; the window itself uses the level number.
    result.level = Global::currMapId;
    return create(type, result, onDone);
}

bool FailedPopWin::init(FailedType type, const LevelResult& result, const std::function<void()>& onDone) {
    if (!BaseUI::init()) return false;
    type_ = type;
    result_ = result;
    setOnDone(onDone);
    initWidget(kLayout, 2);
    openPop(true);
    JniUtil::stat(StatLevelLeft, 0, result_.level, 1);
    // The number is written before the label's width is read below, so that the icon's distance
    // follows the digits. The icon is a child of the label, so its x counts from the label's left
    // edge: a width of 60 puts it at 86.
    setValue(names::levelLabel, std::to_string(result_.level));
    if (Widget* label = getWidgetByName(names::levelLabel)) {
        label->setAnchorPoint(Vec2(0.5f, 0.5f));
        if (engine::Node* icon = label->getChildByName(names::levelLabelIcon))
            icon->setPositionX(label->getContentSize().width + kLevelIconGap);
    }
    if (Widget* again = getWidgetByName(names::btAgain)) again->setPosition(kAgainPosition);
    showOutcome();
    bindConfirm(names::btAgain);
    bindClose(names::btBack);
    setDefaultButton(names::btAgain);
    return true;
}

void FailedPopWin::showOutcome() {
    const MapBoard* board = MapBoard::getInstance();
    SysMap* record = Global::getSysMap(result_.level);
    // The goal and score labels are not written on this path and keep the text the layout gave
    // them.
    if (!board || !record) { // no level to tell about: only the words
        setTextValue(names::word, kWord);
        return;
    }
    const Outcome outcome = outcomeOf(*board, *record);
    setTextValue(names::goal, outcome.goal);
    setTextValue(names::score, outcome.score);
    setTextValue(names::word, outcome.isClose ? kCloseWord : kWord);
}

void FailedPopWin::btConfirmCallBack() {
    // Closing first runs onDone and clears the window manager's record before the start window is
    // opened.
    closePopWin();
    PublicPopWin::showStartGameWin(result_.level);
}

void FailedPopWin::btBackCallBack() {
    closePopWin();
    Global::changeScene(WOT_MAIN);
}
