/*
 * Reduces a board to a few numbers and turns two such measurements into one value, so that swaps
 * can be compared. measureProgress walks the grid once for obstacles, special pieces and drop-out
 * rows, then converts what is left of the goal into common units according to the target type.
 * progressValue weighs the differences between a before and an after, unless the game has ended.
 * Neither changes the board or keeps state between calls.
 */
#include "BotProgress.h"

#include <algorithm>

#include "board/MapBoard.h"
#include "board/MapItemBuff.h"
#include "data/MapItemType.h"

namespace {

// Points of a score goal that count as one unit of progress: about what one line of three and
// its share of a cascade bring.
constexpr double kPointsPerUnit = 400.0;
// A drop-out piece brought out is worth several pieces collected; each row it comes down, a
// little.
constexpr double kDropOutUnits = 4.0;
constexpr double kDropOutRowUnits = 0.25;
constexpr double kWalkerUnits = 6.0;

constexpr double kGoalWeight = 1000.0;
constexpr double kSpecialWeight = 150.0;
constexpr double kObstacleWeight = 120.0;
constexpr double kLimitWeight = 500.0; ///< per extra move or second won (from +5 and +10 pieces)
constexpr double kPointWeight = 0.02;
constexpr double kEnd = 1e7;

int specialWorth(int buff) {
    switch (buff) {
    case BuffColorBomb:
        return 3;
    case BuffRange:
    case BuffBigRange:
    case BuffCrossLine:
        return 2;
    case BuffLineRow:
    case BuffLineColumn:
        return 1;
    default:
        return 0;
    }
}

} // namespace

BoardProgress measureProgress(const MapBoard* b) {
    BoardProgress p;
    p.done = b->isTargetDone();
    p.failed = b->getGameStatus() == GameStatusFailed;
    p.score = b->getScore();
    p.limitLeft = b->getLimitValue();
    double dropOutRows = 0;
    for (const MapGrid* g : b->getGrids()) {
        if (!g->isExist) continue;
        p.obstacles += g->blockCnt + (g->cobweb ? 1 : 0) + (g->pitch ? 1 : 0) + (g->spider ? 1 : 0);
        const MapItem* it = g->item;
        if (!it) continue;
        p.obstacles += (it->itemBlock ? 1 : 0) + (it->itemShell ? 1 : 0);
        if (it->type == int(MapItemType::Color)) p.specials += specialWorth(it->buff);
        // Rows still to fall on a board nine cells wide: index 31 is in row 3, so it adds 5, and
        // the bottom row adds 0.
        if (it->type == int(MapItemType::DropOut)) dropOutRows += 8 - g->index / 9;
    }
    switch (b->getTargetType()) {
    case MapTargetScore:
        // With a target of 10000 and a score of 8000 this gives 2000 / 400 = 5 units; a score past
        // the target gives 0.
        p.goalLeft = std::max(0.0, double(b->getTargetValue()) - double(b->getScore())) / kPointsPerUnit;
        break;
    case MapTargetShell:
        p.goalLeft = b->getShellCnt();
        break;
    case MapTargetClear:
        for (int i = 0; i < 3; ++i)
            p.goalLeft += std::max(0, b->getNeedClearCnt()[i]);
        break;
    case MapTargetDropOut:
        for (int i = 0; i < 2; ++i)
            p.goalLeft += kDropOutUnits * std::max(0, b->getNeedClearCnt()[i]);
        p.goalLeft += kDropOutRowUnits * dropOutRows;
        break;
    case MapTargetWalker:
        p.goalLeft = kWalkerUnits * b->getTargetValue();
        break;
    default:
        break;
    }
    return p;
}

double progressValue(const BoardProgress& before, const BoardProgress& after) {
    // The win is tested before the loss, so a board that reports both counts as won. With 5 moves
    // left and 30000 points this is 10000000 + 2500 + 600.
    if (after.done) return kEnd + kLimitWeight * after.limitLeft + kPointWeight * after.score;
    if (after.failed) return -kEnd;
    // Goal and obstacles count before minus after, because less of them is better. Collecting
    // three pieces for one move and 200 points gives 3000 - 500 + 4 = 3504. The scores become
    // doubles first, as an unsigned difference could wrap.
    return kGoalWeight * (before.goalLeft - after.goalLeft) +
           kSpecialWeight * (after.specials - before.specials) +
           kObstacleWeight * (before.obstacles - after.obstacles) +
           kLimitWeight * (after.limitLeft - before.limitLeft) +
           kPointWeight * (double(after.score) - double(before.score));
}
