// The tests' hand on a board's private state, to set up a position that play would take long to
// reach (a score just short of a star, one move left, a lock that was never released) and to
// read the bookkeeping the board keeps to itself. Game code never uses it.
#pragma once

#include "board/MapBoard.h"

struct MapBoardTestAccess {
    static unsigned& score(MapBoard* b) { return b->score; }
    static int& limitValue(MapBoard* b) { return b->limitValue; }
    static int& targetValue(MapBoard* b) { return b->targetValue; }
    static int (&needClearCnt(MapBoard* b))[3] { return b->needClearCnt; }
    static int& opLockCnt(MapBoard* b) { return b->opLockCnt; }
    static bool& gameOver(MapBoard* b) { return b->gameOver; }
    static int& propsClearCnt(MapBoard* b) { return b->propsClearCnt; }
    static int& clearCnt(MapBoard* b) { return b->clearCnt; }
    static int& pitchClearCnt(MapBoard* b) { return b->pitchClearCnt; }
    static int& roundCnt(MapBoard* b) { return b->roundCnt; }
    static bool& massActivate(MapBoard* b) { return b->massActivate; }
    static int (&swapGrid(MapBoard* b))[2] { return b->swapGrid; }
    static int (&dropRemain(MapBoard* b))[2] { return b->dropRemain; }
    static int& dropChance(MapBoard* b) { return b->dropChance; }
    static bool touchMoved(const MapBoard* b) { return b->touchMoved; }
};

/// Short for the tests.
using BoardAccess = MapBoardTestAccess;
