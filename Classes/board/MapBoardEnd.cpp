// Goals, the limit of moves or seconds, stars and gold, and the end of a level: the bonus that
// turns what is left of the limit into exploding line pieces, then the victory or failure window.
#include "board/MapBoard.h"

#include <climits>
#include <cmath>

#include "board/BoardHost.h"
#include "board/Random.h"

// Decides whether a level goes on, keeps the goal counts and the limit, and leads a finished level
// to its single end report. The goal is tested before the limit, so a goal reached with the last
// unit counts as done. After that, showGameOver() is entered again at later rests and bonusStep
// says where to go on: banner, bombs already on the board, what is left of the limit, then the
// bombs that remain. endShown lets only the first ending through to endLevel().
GameStatus MapBoard::getGameStatus() const {
    if (isTargetDone()) return GameStatusDone;
    if (limitValue == 0) return GameStatusFailed;
    return GameStatusPlaying;
}

bool MapBoard::isTargetDone() const {
    switch (targetType) {
    case MapTargetScore:
        // With the limit used up, the score for the first star is enough. With a target of 5000
        // and a first star at 3000, a score of 3500 is done only once limitValue is 0.
        return score >= unsigned(targetValue) || (limitValue == 0 && score >= starScore[0]);
    case MapTargetShell:
        return getShellCnt() == 0;
    case MapTargetClear:
        return needClearCnt[0] <= 0 && needClearCnt[1] <= 0 && needClearCnt[2] <= 0;
    case MapTargetDropOut:
        return needClearCnt[0] <= 0 && needClearCnt[1] <= 0;
    case MapTargetWalker:
        return targetValue == 0;
    default:
        return false;
    }
}

void MapBoard::onPieceCleared(int kind) {
    if (targetType != MapTargetClear) return;
    for (int i = 0; i < 3; ++i) {
        if (needClearItem[i] == kind && needClearCnt[i] > 0) {
            --needClearCnt[i];
            return;
        }
    }
}

// True only when the piece was still wanted and has been counted; a kind whose count is already 0
// gives false.
bool MapBoard::onDropOutLeft(int kind) {
    if (targetType != MapTargetDropOut) return false;
    for (int i = 0; i < 2; ++i) {
        if (needClearItem[i] == kind && needClearCnt[i] > 0) {
            --needClearCnt[i];
            return true;
        }
    }
    return false;
}

void MapBoard::onWalkerHome(const MapItem* piece) {
    if (walker == piece) walker = nullptr;
    // targetValue holds the walkers still to bring home.
    if (targetType == MapTargetWalker && targetValue > 0) --targetValue;
}

void MapBoard::subLimitValue() {
    if (limitValue <= 0) return;
    --limitValue;
    if (BoardHost* v = host()) v->updateMapLimitValue();
}

void MapBoard::addLimitValueAndUpdate(int n) {
    if (gameOver) return;
    // The sum is made in long long so that it cannot overflow, then held between 0 and INT_MAX /
    // 2.
    long long value = (long long)limitValue + n;
    limitValue = value > INT_MAX / 2 ? INT_MAX / 2 : value < 0 ? 0 : int(value);
    if (BoardHost* v = host()) v->updateMapLimitValue();
}

void MapBoard::countdown(float) {
    if (isLoopLocked() || clockHeld || limitValue <= 0) return;
    subLimitValue();
    if (limitValue == 0) {
        // The next rest ends the level even when the player is idle.
        nochangeCnt = 0;
        chainEndPending = true;
    }
}

int MapBoard::getStar() const {
    if (score >= starScore[2]) return 3;
    if (score >= starScore[1]) return 2;
    if (score >= starScore[0]) return 1;
    return 0;
}

// The root of the level number is cut to a whole number: level 30 with 2 stars gives (2 + 5) * 10
// = 70.
int MapBoard::getAwardGold() const {
    const int root = mapId > 0 ? int(sqrtf(float(mapId))) : 0;
    return (getStar() + root) * 10;
}

LevelResult MapBoard::getResult() const {
    LevelResult result;
    result.level = mapId;
    result.score = int(score);
    result.stars = getStar();
    // Reaching the goal is not enough: without at least one star the level is not won and pays no
    // gold.
    result.won = isTargetDone() && result.stars > 0;
    result.gold = result.won ? getAwardGold() : 0;
    return result;
}

void MapBoard::showGameOver(GameStatus status) {
    gameOver = true;
    if (status == GameStatusFailed) {
        showGameFailed();
        return;
    }
    if (status != GameStatusDone || bonusWaiting) return; // a banner or a shot is still running
    switch (bonusStep) {
    case 0:
        showDoneBanner();
        break;
    case 1:
        clearAllBuffedItem();
        break;
    case 2:
    case 3:
        clearAllBuffedItem2();
        break;
    default:
        break;
    }
}

void MapBoard::showGameFailed() {
    gameOver = true;
    if (endShown) return;
    endShown = true;
    endLevel(false);
}

void MapBoard::showGameDone() {
    if (endShown) return;
    endShown = true;
    endLevel(true);
}

void MapBoard::endLevel(bool goalReached) {
    LevelResult result = getResult();
    result.won = goalReached && result.stars > 0;
    if (!result.won) result.gold = 0;
    if (BoardHost* v = host()) v->onLevelEnd(result, goalReached);
}

void MapBoard::showDoneBanner() {
    BoardHost* v = host();
    if (!v) {
        clearAllBuffedItem();
        return;
    }
    bonusWaiting = true;
    // The callback holds a reference, so the board outlives the banner even if its other owners
    // let go.
    engine::RefPtr<MapBoard> self(this);
    v->playBonusTimeAction([self] {
        self->bonusWaiting = false;
        self->clearAllBuffedItem();
    });
}

// Clears every piece with a bomb power; true when any clear took something. The next rest then
// comes back here, even when only covers went (they do not move anything).
static bool clearBombs(MapBoard* board) {
    bool any = false;
    for (MapGrid* g : board->getGrids()) {
        // clear() stands last so that it runs only on bomb pieces, and the loop goes on after a
        // hit so that one pass takes them all.
        if (g->isExist && g->item && MapBoard::checkBuffIsBomb(g->item->buff) && g->clear(0)) any = true;
    }
    if (any) board->resetNochangeCnt();
    return any;
}

void MapBoard::clearAllBuffedItem() {
    if (clearBombs(this)) {
        // Step 1 brings the next showGameOver() back to this method, until a pass finds no bomb
        // that clears.
        bonusStep = 1;
        return;
    }
    showBonusTime();
}

void MapBoard::showBonusTime() {
    if (limitValue <= 0) {
        clearAllBuffedItem2();
        return;
    }
    showBonusAction();
}

void MapBoard::showBonusAction() {
    // Each pass charges one unit; without a candidate the limit goes to 0, so this ends.
    while (true) {
        if (limitValue <= 0) {
            // From step 3 on, showGameOver() goes to clearAllBuffedItem2(), which takes the bombs
            // left and then ends the level.
            bonusStep = 3;
            resetNochangeCnt();
            return;
        }
        subLimitValue();
        MapGrid* cell = nullptr;
        // Draws cells at random until one holds a colour piece without a power. After 1000 misses
        // the board counts as having none.
        for (int i = 0; i < 1000 && !cell; ++i) {
            MapGrid* g = grids[random(0, 80)];
            if (g->isExist && g->item && g->item->type == int(MapItemType::Color) &&
                g->item->buff == BuffNone)
                cell = g;
        }
        if (!cell) {
            limitValue = 0;
            if (BoardHost* v = host()) v->updateMapLimitValue();
            continue;
        }
        BoardHost* v = host();
        if (!v) {
            onShowBonusActionDone(cell);
            return;
        }
        bonusWaiting = true;
        engine::RefPtr<MapBoard> self(this);
        v->bonusAction(
            [self, cell] {
                self->bonusWaiting = false;
                self->onShowBonusActionDone(cell);
            },
            worldPositionOf(cell));
        return;
    }
}

void MapBoard::onShowBonusActionDone(MapGrid* cell) {
    if (MapItem* piece = cell->item) {
        // The unit is already charged here, so the direction follows what remains: from 5 units, 4
        // are left and give a column, then 3 give a row.
        piece->setBuff(limitValue % 2 == 1 ? BuffLineRow : BuffLineColumn);
        piece->setActive();
        cell->addScore(2000);
    }
    showBonusAction();
}

// Repeats at each rest while bombs still clear something; the first pass that clears nothing
// reports the level as done.
void MapBoard::clearAllBuffedItem2() {
    if (clearBombs(this)) {
        bonusStep = 2;
        return;
    }
    showGameDone();
}
