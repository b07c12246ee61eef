// The board tick (fill, fall, scan, clear, rest), the end-of-chain step, pairs of special
// pieces and their flying effects, and the turns of pitch, spiders, drop-out pieces and walkers.
#include "board/MapBoard.h"

#include <vector>

#include "app/GameEvent.h"
#include "app/SoundMgr.h"
#include "board/BoardHost.h"
#include "board/Random.h"
#include "engine/Actions.h"
#include "engine/Log.h"

using engine::Vec2;

namespace {
// Fill-and-fall passes of one tick: each pass starts at least one piece moving, so 81 fills and
// 81 falls bound it; the margin only guards against a rule change that would loop.
constexpr int kMaxFallPasses = 200;
} // namespace

// Settles the board as far as one tick allows and tells whether anything moved. Each pass first
// fills the open entry cells, then lets every movable piece try to fall; a fall can free an entry
// for the next pass. A pass without movement ends it.
bool MapBoard::fillAndFall() {
    bool any = false;
    for (int pass = 0; pass < kMaxFallPasses; ++pass) {
        bool moved = false;
        for (MapGrid* g : grids) {
            if (g->fillEntry && g->enablePass()) {
                g->fill(DirDown);
                moved = moved || g->occupied;
            }
        }
        for (MapGrid* g : grids) {
            if (g->enableMove() && g->item->fall()) moved = true;
        }
        if (!moved) return any;
        any = true;
    }
    engine::log("[MapBoard] level %d: fill and fall did not settle within one tick", mapId);
    return any;
}

// One tick of the board. Pieces fall first, then groups are searched and cleared, and only a tick
// in which nothing moved, cleared or is still on its way counts as rest. While the loop lock is
// held nothing here runs, so flying effects can stop the board.
void MapBoard::loop(float) {
    if (isLoopLocked()) return;
    ++tickCnt;
    engine::RefPtr<MapBoard> keep(this);
    // Counts ticks from the moment the goal or the limit is reached until the end is shown, so a
    // bonus that never settles is cut off.
    if (!endShown && getGameStatus() != GameStatusPlaying && ++endTickCnt > kMaxEndTicks) {
        cutOffEndlessChain();
        return;
    }
    if (walker) {
        engine::RefPtr<MapItem> w(walker);
        // A walker that takes a step uses up the whole tick; falling and clearing wait for the
        // next one.
        if (w->walk()) return;
    }
    const bool moved = fillAndFall();
    if (moved) SoundMgr::getInstance()->playSound(SoundDropItem);
    if (lineSoundPending) {
        lineSoundPending = false;
        SoundMgr::getInstance()->playSound(SoundLineOrVertical);
    }
    if (rangeSoundPending) {
        rangeSoundPending = false;
        SoundMgr::getInstance()->playSound(SoundRangeBomb);
    }
    for (int i = kGridCount - 1; i >= 0; --i) {
        MapGrid* g = grids[i];
        if (!g->isExist) continue;
        g->blockHit = false;
        // Points gathered in a cell since the last tick are shown as one number and then start
        // again from 0.
        if (g->scoreSum > 0) {
            g->showScore(int(g->scoreSum));
            g->scoreSum = 0;
        }
    }

    createClearData();
    bool clearedAny = false, clearTrue = false;
    if (clearGroupCnt > 0) {
        // Cells of each group in index order (a counting sort by group number).
        int order[kGridCount];
        // Counts are stored one place higher, so the running sum turns them into start positions.
        // Groups of 3 and 4 cells give start[1] = 0, start[2] = 3 and start[3] = 7: group 2 takes
        // places 3 to 6. The two extra entries hold the unused group 0 and the end of the last
        // group.
        std::vector<int> start(size_t(clearGroupCnt) + 2, 0);
        for (const MapGrid* g : grids)
            if (g->clearGroup > 0) ++start[size_t(g->clearGroup) + 1];
        for (int gnum = 1; gnum <= clearGroupCnt + 1; ++gnum)
            start[size_t(gnum)] += start[size_t(gnum) - 1];
        // The write positions move while sorting, so they are a copy; start must keep the group
        // borders for the clearing below.
        std::vector<int> fillPos(start.begin(), start.end());
        for (const MapGrid* g : grids)
            if (g->clearGroup > 0) order[fillPos[size_t(g->clearGroup)]++] = g->index;
        for (int gnum = 1; gnum <= clearGroupCnt; ++gnum) {
            bool had = false;
            for (int j = start[size_t(gnum)]; j < start[size_t(gnum) + 1]; ++j) {
                MapGrid* g = grids[order[j]];
                // The clear of an earlier group may already have emptied this cell. A group with
                // no piece left does not raise the combo.
                if (!g->isExist || !g->item) continue;
                had = true;
                if (g->clear(comboCnt)) clearTrue = true;
            }
            if (had) {
                ++comboCnt;
                clearedAny = true;
            }
        }
    }
    // The move is charged only once something has cleared, so a swap that goes back costs nothing.
    // Resetting limitPending keeps later clears of the same chain from charging again.
    if (clearCnt > 0 && limitPending && limitValue > 0) {
        limitPending = false;
        subLimitValue();
    }
    if (clearTrue) SoundMgr::getInstance()->playSound(SoundClearItem);

    bool busy = moved || clearedAny;
    // An occupied cell without a piece is waiting for one to arrive, so the board is not at rest
    // yet.
    for (const MapGrid* g : grids)
        if (g->isExist && g->occupied && !g->item) busy = true;
    if (busy) {
        nochangeCnt = 0;
        chainEndPending = true;
        // Busy ticks add up until a chain end: quiet ticks while pieces are still falling into
        // place do not end a cascade that keeps going.
        if (++busyTickCnt > kMaxBusyTicks) cutOffEndlessChain();
        return;
    }
    ++nochangeCnt;
    // The end of the chain comes at the second tick of rest; when a lock is still held then (the
    // last 0.2 s of a flying effect whose arrival moved nothing), it comes as soon as the lock
    // goes, so that no move is left without its end.
    if (nochangeCnt >= 2 && opLockCnt <= 1 && chainEndPending) onAllActionFinished();
    // The hint comes back at each multiple of kHintTicks while the rest lasts, and only if a move
    // exists.
    if (nochangeCnt != 0 && nochangeCnt % kHintTicks == 0 && findNextMove()) {
        removeHint();
        for (int n = 0; n < 3; ++n)
            if (nextMove[n] >= 0 && nextMove[n] < kGridCount) grids[nextMove[n]]->highlight(n);
    }
    if (nochangeCnt == kForceUnlockTicks) opLockCnt = 0;
    // Going back to 100 instead of 0 keeps a long rest from looking like a new one: the chain end
    // is tied to the counter only by its lower bound of 2.
    if (nochangeCnt > 999) nochangeCnt = 100;
}

// Ends a board that will not come to rest. The loop lock taken here is not given back, so no
// further tick runs, and the status then decides between victory, failure and marking the level
// unplayable.
void MapBoard::cutOffEndlessChain() {
    busyTickCnt = 0;
    endTickCnt = 0;
    pauseLoop(); // the board stops here for good
    const GameStatus status = getGameStatus();
    engine::log("[MapBoard] level %d: the board keeps clearing without an end; the chain is cut off", mapId);
    gameOver = true;
    if (status == GameStatusDone) {
        showGameDone(); // the goal was reached: the level ends with what was won
    } else if (status == GameStatusFailed) {
        showGameFailed();
    } else {
        engine::log("[MapBoard] level %d is unplayable: its refills never let the board rest", mapId);
        markUnplayable();
    }
}

// Runs the end of a chain in a fixed order: armed pieces, swap back, end of level, then the
// effects of the turn. A step that starts new movement returns early; the busy ticks that follow
// set chainEndPending again, and the next rest starts over from the top. The turn's effects
// therefore come only when nothing is left to explode.
void MapBoard::onAllActionFinished() {
    chainEndPending = false;
    busyTickCnt = 0;
    engine::RefPtr<MapBoard> keep(this);

    // Armed pieces: one per chain end, or all together after a mass activation.
    bool exploded = false;
    for (MapGrid* g : grids) {
        if (!g->isExist || !g->item || !g->item->active) continue;
        if (g->clear(1)) {
            exploded = true;
            if (!massActivate) return;
        }
    }
    if (massActivate) {
        massActivate = false;
        if (exploded) return;
    }

    // A swap that cleared nothing goes back.
    if (swapGrid[0] != kNoCell && swapGrid[1] != kNoCell && clearCnt == 0) {
        const int a = swapGrid[0], b = swapGrid[1];
        swapGrid[0] = swapGrid[1] = kNoCell;
        swapItem(a, b, true);
        return;
    }
    swapGrid[0] = swapGrid[1] = kNoCell;
    GameEvent::dispatch(GameEventName::MapBoardAllActionFinished, nullptr);

    const GameStatus status = getGameStatus();
    if (status != GameStatusPlaying) {
        // Returning before unsetOpLock() keeps the operation lock in place while the level ends.
        showGameOver(status);
        return;
    }
    unsetOpLock();
    // Only a chain that cleared something counts as a turn. A rest after anything else moves no
    // spiders, spreads no pitch and does not raise roundCnt.
    if (clearCnt > 0) {
        if (BoardHost* v = host()) v->playComboAction(comboCnt);
        if (!runTurnEndEffects()) return;
        moveSpiders();
        checkVolcanoAndPitch();
        ++roundCnt;
    }
    comboCnt = 1;
    // Without a possible move the board is shuffled, and drop-out pieces and walkers wait for a
    // later chain end.
    if (!findNextMove()) {
        shuffle(true);
        return;
    }
    if (targetType == MapTargetDropOut) armDropRelease();
    if (targetType == MapTargetWalker) bringInWalker();
}

// Counts down the timed pieces and changes the random-colour ones. False means a timer ran out and
// the failure has been reported, so the caller must stop the turn there.
bool MapBoard::runTurnEndEffects() {
    for (MapGrid* g : grids) {
        if (!g->isExist || !g->item) continue;
        MapItem* piece = g->item;
        if (piece->buff == BuffDieTime5 || piece->buff == BuffDieTime9) {
            // The first turn end only removes the fresh mark. A fresh piece with a count of 2
            // stays at 2, then goes to 1, then to 0, which fails the level.
            if (piece->dieTimeFresh) {
                piece->dieTimeFresh = false;
            } else {
                --piece->dieTimeCnt;
                piece->updateSprite();
                if (piece->dieTimeCnt <= 0) {
                    showGameFailed();
                    return false;
                }
            }
        } else if (piece->buff == BuffRandomColor) {
            piece->setBuffRandItemId();
        }
    }
    return true;
}

// --- pairs of special pieces -------------------------------------------------------------------------

int MapBoard::getValidPairBuff(int b) {
    // Powers 7 to 12 have no pair effect of their own and count as plain, so 8 next to a colour
    // bomb (5) still acts as a plain piece with a bomb.
    return b >= 7 && b <= 12 ? 0 : b;
}

// Sorting the two powers makes the order of the swap irrelevant: 4 with 1 and 1 with 4 both give
// 1004, a line with a range.
int MapBoard::getBuffPair(int a, int b) {
    int x = getValidPairBuff(a), y = getValidPairBuff(b);
    if (x > y) std::swap(x, y);
    switch (x * 1000 + y) {
    case 5:
        return PairPlainColorBomb;
    case 1001:
    case 1002:
    case 2002:
        return PairLineLine;
    case 1004:
    case 2004:
        return PairLineRange;
    case 1005:
    case 2005:
        return PairLineColorBomb;
    case 4004:
        return PairRangeRange;
    case 4005:
        return PairRangeColorBomb;
    case 5005:
        return PairColorBombs;
    default:
        return PairNone;
    }
}

// Sets off the combined effect of two colour pieces and returns true, or returns false and changes
// nothing when they form no pair. Some pairs clear at once; those with flying effects or wheels
// finish later through callbacks.
bool MapBoard::checkPair(MapGrid* from, MapGrid* to) {
    MapItem* a = from->item;
    MapItem* b = to->item;
    if (!a || !b || a->type != int(MapItemType::Color) || b->type != int(MapItemType::Color)) return false;
    const int code = getBuffPair(a->buff, b->buff);
    if (code == PairNone) return false;
    const Vec2 origin = to->getCellPosition();
    switch (code) {
    case PairPlainColorBomb: {
        MapGrid* bombCell = a->buff == BuffColorBomb ? from : to;
        MapItem* other = bombCell == from ? b : a;
        // The bomb takes the kind of its partner before the clear, because clear(0) itself is not
        // told which kind is meant.
        bombCell->item->setItem(other->itemId, BuffColorBomb);
        bombCell->clear(0);
        break;
    }
    case PairLineColorBomb:
    case PairRangeColorBomb: {
        MapItem* special = a->buff == BuffColorBomb ? b : a;
        MapItem* bomb = special == a ? b : a;
        const int kind = special->itemId;
        int nth = 0;
        for (MapGrid* g : grids) {
            // Only plain pieces of the kind are armed here. The special piece has a power, so it
            // is left out and gets its own effect below.
            if (!g->item || g->item->itemId != kind || g->item->buff != BuffNone) continue;
            const MapItemBuff power =
                code == PairRangeColorBomb ? BuffRange : (nth++ % 2 == 0 ? BuffLineRow : BuffLineColumn);
            showPairEffectSingle(origin, g, [g, power] {
                // The piece is looked up on arrival, since the cell may have lost or changed it
                // during the flight.
                if (g->item) g->item->setActiveBuff(power);
            });
        }
        // Taken away only after the scan above; as a plain piece, a bomb of the same kind would
        // have been picked there as well.
        bomb->setBuff(BuffNone);
        for (MapGrid* g : {from, to}) {
            showPairEffectSingle(origin, g, [g] {
                if (g->item) g->item->setActiveBuff(static_cast<MapItemBuff>(g->item->buff));
            });
        }
        SoundMgr::getInstance()->playSound(SoundLaunchBomb);
        break;
    }
    case PairLineLine:
        // The directions are chosen so that the lines cross in the target cell. For a swap from 30
        // to 31, both in row 3, the first piece takes the row and the second the column; for 30 to
        // 39 it is the other way round.
        if (from->index / 9 == to->index / 9) {
            a->setBuff(BuffLineRow);
            b->setBuff(BuffLineColumn);
        } else {
            a->setBuff(BuffLineColumn);
            b->setBuff(BuffLineRow);
        }
        from->clear(0);
        to->clear(0);
        break;
    case PairRangeRange:
        a->setBuff(BuffBigRange);
        b->setBuff(BuffBigRange);
        from->clear(0);
        to->clear(0);
        break;
    case PairLineRange:
        // The moved piece gives up its power, and the cross goes off from the target cell alone.
        a->setBuff(BuffNone);
        b->setBuff(BuffCrossLine);
        to->clear(0);
        break;
    case PairColorBombs:
        // Both bombs become plain first, so clearing the whole board does not set off their own
        // powers.
        a->setBuff(BuffNone);
        b->setBuff(BuffNone);
        showPairEffectAll([this] {
            for (MapGrid* g : grids)
                g->clear(0);
        });
        break;
    default: // PairClearBoth is never produced; it would clear both cells
        from->clear(0);
        to->clear(0);
        break;
    }
    return true;
}

// Each flight takes one operation lock and one loop lock of its own, so many can overlap. After
// 0.5 s (0.2 of flight, 0.3 of waiting) the loop lock is returned and the callback runs; the
// operation lock follows 0.2 s later. Both must be returned for each call, or the board stays
// blocked.
void MapBoard::showPairEffectSingle(const Vec2& from, MapGrid* to, const std::function<void()>& callback) {
    if (!callback) return;
    setOpLock();
    pauseLoop();
    engine::Node* node = createColorItemSprite();
    node->setScale(0.8f);
    node->setPosition(from);
    effectLayer->addChild(node);
    engine::RefPtr<MapBoard> self(this);
    node->runAction(engine::Sequence::create(
        {engine::MoveTo::create(0.2f, to->getCellPosition()), engine::DelayTime::create(0.3f),
         engine::CallFunc::create([self, callback] {
             self->resumeLoop();
             callback();
         }),
         engine::Hide::create(), engine::DelayTime::create(0.2f),
         engine::CallFunc::create([self] { self->unsetOpLock(); }), engine::RemoveSelf::create()}));
}

void MapBoard::showPairEffectAll(const std::function<void()>& callback) {
    if (!callback) return;
    setOpLock();
    pauseLoop();
    showPairWheels();
    runAfter(0.5f, [this, callback] {
        callback();
        unsetOpLock();
        resumeLoop();
    });
}

// --- obstacles and creatures ---------------------------------------------------------------------------

int MapBoard::getShellCnt() const {
    // Counts cells, not layers: a cell with shellCnt 2 adds 1, and the shell goal is reached when
    // no cell has any left.
    int n = 0;
    for (const MapGrid* g : grids)
        if (g->isExist && g->shellCnt > 0) ++n;
    return n;
}

// All marks are removed before the first spider moves, so none from the last turn is left when
// moveSpider() runs.
void MapBoard::moveSpiders() {
    for (MapGrid* g : grids)
        g->spiderMoved = false;
    for (MapGrid* g : grids)
        if (g->isExist) g->moveSpider();
}

// Adds at most one cover of pitch per turn, and none when pitchClearCnt is above 0 or roundCnt is
// still 1 or less. Volcanoes go first; existing pitch spreads only if no volcano found a free
// neighbour.
void MapBoard::checkVolcanoAndPitch() {
    if (pitchClearCnt > 0 || roundCnt <= 1) return;
    auto spreadFrom = [this](std::vector<int>& sources) {
        // Sources and directions are both shuffled, so the new cover does not favour low cell
        // numbers or one side.
        forwardShuffle(sources.data(), int(sources.size()));
        for (int s : sources) {
            MoveDirection dirs[4] = {DirUp, DirRight, DirDown, DirLeft};
            forwardShuffle(dirs, 4);
            for (MoveDirection d : dirs) {
                MapGrid* n = grids[s]->getGridByDir(d);
                if (n && n->enablePitchCover()) {
                    n->addPitch();
                    return true;
                }
            }
        }
        return false;
    };
    std::vector<int> volcanoes, pitches;
    for (const MapGrid* g : grids) {
        if (!g->isExist) continue;
        if (g->gridType == MapGrid::kVolcano) volcanoes.push_back(g->index);
        if (g->pitch) pitches.push_back(g->index);
    }
    if (spreadFrom(volcanoes)) return;
    spreadFrom(pitches);
}

// Decides whether a drop-out piece is released and, if so, puts its kind into the parameter. Each
// miss adds 20 to the chance, so from 20 it goes to 40, 60, 80 and 100, and the fifth try at the
// latest succeeds.
bool MapBoard::applyDropRelease(int& kind) {
    if (dropChance <= 0 || (dropRemain[0] <= 0 && dropRemain[1] <= 0)) return false;
    if (random(1, 100) > dropChance) {
        dropChance += 20;
        return false;
    }
    // The kind with more pieces left goes first, and a tie takes slot 1. At least one count is
    // above 0 here, so the chosen one is too.
    const int slot = dropRemain[1] >= dropRemain[0] ? 1 : 0;
    kind = needClearItem[slot];
    --dropRemain[slot];
    dropChance = 0;
    return true;
}

// Starts a new release at 20 percent, either after targetValue moves or as soon as no drop-out
// piece is on the board. A chance other than 0 means a release is already under way and is left
// alone.
void MapBoard::armDropRelease() {
    if (dropChance != 0) return;
    bool onBoard = false;
    for (const MapGrid* g : grids)
        onBoard = onBoard || (g->item && g->item->type == int(MapItemType::DropOut));
    if (dropMoveCnt >= targetValue || !onBoard) {
        dropMoveCnt = 0;
        dropChance = 20;
    }
}

// Only one walker is on the board at a time. The next one enters at the first road entry in cell
// order, as long as targetValue says some are still to come home.
void MapBoard::bringInWalker() {
    if (walker || targetValue < 1) return;
    for (MapGrid* g : grids) {
        if (g->isExist && g->gridType == MapGrid::kRoadEntry) {
            g->addItem(int(ItemID::Walker), BuffNone);
            return;
        }
    }
}
