// The board's construction from a level record, its placement, the random kinds and powers,
// touches and swaps, the two lock counters and rule timers.
#include "board/MapBoard.h"

#include <algorithm>
#include <cmath>

#include "app/GameEvent.h"
#include "app/Global.h"
#include "app/SoundMgr.h"
#include "board/BoardHost.h"
#include "board/Random.h"
#include "data/SysMap.h"
#include "data/SysMapGrid.h"
#include "engine/Actions.h"
#include "engine/CachedNode.h"
#include "engine/ClippingNode.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Events.h"
#include "engine/Log.h"

using engine::Vec2;

MapBoard* MapBoard::_instance = nullptr;

namespace {
bool drawingEnabled = true;
}

void MapBoard::setDrawingEnabled(bool on) {
    drawingEnabled = on;
}

bool MapBoard::isDrawingEnabled() {
    return drawingEnabled;
}

MapBoard* MapBoard::create(SysMap* record) {
    auto* board = new MapBoard(record);
    board->autorelease();
    return board;
}

// Builds a complete board that does not run yet. The layers come first because initWithMap adds
// cells to gridLayer; clipping, touch listeners and centring follow because they need the finished
// cells.
MapBoard::MapBoard(SysMap* record) {
    Layer::init();
    _instance = this;
    mapId = record ? record->mapId : 0;
    // The cells, their shells and the outline change only with a cover or the layout: drawn from
    // a cached picture (with the level's background under them, BoardView::init) between changes.
    gridLayer = engine::CachedNode::create();
    itemLayer = engine::ClippingNode::create(); // clipped to the cells once they are known
    coverLayer = engine::Node::create();
    effectLayer = engine::Node::create();
    // Portals animate (a frame each 0.05 s): in the cells' layer they would draw its picture anew
    // every time; drawn right after it instead, over the cells only (the outline stays on top).
    portalLayer = engine::ClippingNode::create();
    addChild(gridLayer, 1);
    addChild(portalLayer, 1);
    addChild(itemLayer, 2);
    addChild(coverLayer, 3);
    addChild(effectLayer, 4);
    beamLayer = engine::ClippingNode::create();
    effectLayer->addChild(beamLayer);
    initWithMap(record);
    clipToCells();
    addTouchListeners();
    setAlignCenter();
}

MapBoard::~MapBoard() {
    for (MapGrid*& g : grids)
        g = nullptr;
    unschedule(&MapBoard::loop);
    if (limitType == MapLimitTime) unschedule(&MapBoard::countdown);
    // A newer board may have taken over _instance before this one is destroyed, and its pointer
    // must survive.
    if (_instance == this) _instance = nullptr;
}

// Copies the level's goal, limit and weights, turns the cell records into cells and fixed pieces,
// then leaves to showPortals and fillFirstBoard what needs all cells at once.
void MapBoard::initWithMap(SysMap* record) {
    engine::RefPtr<SysMap> keep(record);
    if (!record) {
        engine::log("[MapBoard] no level record: the level cannot be played");
        markUnplayable();
        // Cells are created even without a level, because setAlignCenter later dereferences every
        // entry of grids.
        for (int i = 0; i < kGridCount; ++i) {
            grids[i] = MapGrid::create(this, i);
            gridLayer->addChild(grids[i]);
            grids[i]->setVisible(false);
        }
        return;
    }
    targetType = record->targetType;
    targetValue = record->targetValue;
    limitType = record->limitType;
    limitValue = record->limitValue;
    if (limitValue < 0) {
        engine::log("[MapBoard] level %d: limit %d below 0, 0 used", mapId, limitValue);
        limitValue = 0;
    }
    for (int i = 0; i < 6; ++i) {
        itemWeight[i] = record->itemWeight[i];
        realItemId[i] = record->realItemId[i];
    }
    for (int i = 0; i < 3; ++i) {
        starScore[i] = static_cast<unsigned>(record->starScore[i]);
        needClearItem[i] = record->needClearItem[i];
        needClearCnt[i] = record->needClearCnt[i];
        randBuff[i] = record->randBuff[i];
        randBuffWeight[i] = record->randBuffWeight[i];
    }

    for (int i = 0; i < kGridCount; ++i) {
        engine::RefPtr<SysMapGrid> word(record->getGrid(i)); // decoded and made harmless
        MapGrid* g = MapGrid::create(this, i);
        grids[i] = g;
        gridLayer->addChild(g);
        g->setVisible(false);
        g->setPosition(MapGrid::positionOf(i));
        if (!word->isExist) continue;
        g->isExist = true;
        g->itemExit = word->itemExit;
        g->gridType = word->gridType;
        g->fillEntry = word->fillEntry;
        g->shellCnt = word->shellCnt;
        g->blockCnt = word->blockCnt;
        g->cobweb = word->cobweb;
        g->spider = word->spider;
        g->pitch = word->pitch;
        g->transTarget = word->linkValue;
        int kind = word->itemId;
        int buff = word->itemBuff;
        // linkValue has two meanings: a target cell for portals, a direction on roads. For roads
        // it goes to roadDir and transTarget is emptied, or showPortals would draw a portal here.
        if (g->gridType == MapGrid::kRoad || g->gridType == MapGrid::kRoadEntry) {
            g->roadDir = word->linkValue;
            g->transTarget = kNoCell;
        } else if (g->gridType == MapGrid::kRoadExit) {
            g->transTarget = kNoCell;
        }
        if (g->gridType == MapGrid::kRoadEntry || g->gridType == MapGrid::kRoadExit) {
            // Only a walker may start on a road's ends.
            if (kind == int(ItemID::Walker)) {
                buff = BuffNone;
            } else {
                kind = SysMapGrid::kItemEmpty;
            }
        }
        g->renderRoad();
        g->predefined = false;
        g->setVisible(true);
        g->renderGrid();
        g->startBuff = buff;
        g->startBlock = word->itemBlock;
        g->startShell = word->itemShell;
        if (g->gridType == MapGrid::kVolcano) {
            g->predefined = true; // a volcano holds no piece
        } else if (kind != SysMapGrid::kItemRandom) {
            // A cell meant to be empty counts as predefined too; otherwise fillFirstBoard would
            // fill it.
            g->predefined = true;
            if (kind != SysMapGrid::kItemEmpty &&
                g->addItem(getRealItemId(kind), static_cast<MapItemBuff>(buff))) {
                g->item->itemBlock = word->itemBlock;
                g->item->itemShell = word->itemShell;
                // The block and shell flags were set after addItem made the piece, so its picture
                // has to be brought up to date.
                g->item->updateSprite();
            }
        }
    }
    for (MapGrid* g : grids)
        g->renderBorder();

    // dropRemain is the number of drop-out pieces still to come: the goal less those already
    // placed. With a goal of 3 and one on the board it is 2; with a goal of 1 and two on the
    // board, -1 is raised to 0.
    if (targetType == MapTargetDropOut) {
        dropRemain[0] = needClearCnt[0];
        dropRemain[1] = needClearCnt[1];
        for (MapGrid* g : grids) {
            if (!g->item) continue;
            if (g->item->itemId == needClearItem[0]) --dropRemain[0];
            if (g->item->itemId == needClearItem[1]) --dropRemain[1];
        }
        dropRemain[0] = std::max(dropRemain[0], 0);
        dropRemain[1] = std::max(dropRemain[1], 0);
    }

    showPortals();
    fillFirstBoard();
}

// Needs every cell loaded first, since a portal may point to a cell with a higher index whose
// isExist would not be set yet.
void MapBoard::showPortals() {
    for (MapGrid* g : grids) {
        if (!g->isExist) continue;
        if (g->transTarget != kNoCell) {
            g->showPortalEntrance();
            MapGrid* target = getGridByPos(g->transTarget);
            // A portal to nowhere shows its entrance only: no exit and no exit sign.
            if (!target || !target->isExist) continue;
            // The link back from exit to entrance; if two portals share a target, the one with the
            // higher index is kept.
            target->transSource = g->index;
            target->showPortalExit();
        }
        if (g->itemExit) g->showExitSign();
    }
}

// Fills the random cells again and again until findNextMove finds a move, and gives up through
// markUnplayable after kMaxLayoutAttempts.
void MapBoard::fillFirstBoard() {
    bool anyRandom = false;
    // With no random cell each attempt would give the same board, so one failed attempt is then
    // enough.
    for (MapGrid* g : grids)
        anyRandom = anyRandom || (g->isExist && !g->predefined);
    for (int attempt = 1;; ++attempt) {
        for (int row = 8; row >= 0; --row) {
            for (int col = 0; col < 9; ++col) {
                MapGrid* g = grids[row * 9 + col];
                if (g->isExist && !g->predefined) g->initFill();
            }
        }
        if (attempt > kLayoutLogFrom)
            engine::log("cannot find valid layout (initWithMap), level %d, attempt %d", mapId, attempt);
        if (findNextMove()) return;
        if (!anyRandom || attempt >= kMaxLayoutAttempts) {
            engine::log(
                "[MapBoard] level %d: no first board with a move after %d attempts; the level is unplayable",
                mapId, attempt);
            markUnplayable();
            return;
        }
    }
}

void MapBoard::addTouchListeners() {
    touchListener = engine::EventListenerTouchOneByOne::create();
    touchListener->setSwallowTouches(true);
    touchListener->onTouchBegan = [this](engine::Touch* t, engine::Event* e) { return onTouchBegan(t, e); };
    touchListener->onTouchMoved = [this](engine::Touch* t, engine::Event* e) { onTouchMoved(t, e); };
    touchListener->onTouchEnded = [this](engine::Touch* t, engine::Event* e) { onTouchEnded(t, e); };
    engine::EventDispatcher* dispatcher = getEventDispatcher();
    // The clones share the callbacks, which learn their cell from the event's current target.
    for (int i = 0; i < kGridCount; ++i)
        dispatcher->addEventListenerWithSceneGraphPriority(i == 0 ? touchListener : touchListener->clone(),
                                                           grids[i]);
}

// Works out the shift that centres the used cells on the 9 by 9 field, from the first and last
// used column and row. With columns 0 to 6 in use, ((8 - 6) - 0) * 0.5 * 70 + 0.5 is 70.5, cut to
// 70: one cell to the right.
void MapBoard::setAlignCenter() {
    int c0 = -1, c1 = -1, r0 = -1, r1 = -1;
    for (MapGrid* g : grids) {
        if (!g->isExist) continue;
        int r = g->index / 9, c = g->index % 9;
        if (c0 < 0 || c < c0) c0 = c;
        if (c1 < 0 || c > c1) c1 = c;
        if (r0 < 0 || r < r0) r0 = r;
        if (r1 < 0 || r > r1) r1 = r;
    }
    if (c0 < 0) {
        c0 = 0;
        c1 = 9;
        r0 = 0;
        r1 = 9;
    }
    alignOffsetX = int(float((8 - c1) - c0) * 0.5f * 70.0f + 0.5f);
    alignOffsetY = int(float(r0 - (8 - r1)) * 0.5f * 70.0f + 0.5f);
}

// The rule loop and the countdown begin here and not in the constructor, which leaves time to set
// the host first.
void MapBoard::start() {
    schedule(&MapBoard::loop, kLoopInterval);
    if (limitType == MapLimitTime) schedule(&MapBoard::countdown, kCountdownInterval);
}

void MapBoard::setHost(BoardHost* h) {
    boardHost = h;
    // A board found unplayable during construction had no host to tell, so the report is made up
    // for here.
    if (unplayable) markUnplayable();
}

void MapBoard::markUnplayable() {
    unplayable = true;
    if (!boardHost || unplayableReported) return;
    unplayableReported = true;
    boardHost->onBoardUnplayable();
}

Vec2 MapBoard::worldPositionOf(const MapGrid* g) const {
    return gridLayer->convertToWorldSpace(g->getCellPosition());
}

// --- random kinds and powers -------------------------------------------------------------------

int MapBoard::getItemIdByWeight() {
    // Weights from the level file are clamped so that broken files cannot overflow the sum.
    int w[6];
    long long sum = 0;
    for (int k = 0; k < 6; ++k) {
        w[k] = std::clamp(itemWeight[k], 0, 100000000);
        sum += w[k];
    }
    // No weight above zero: 0 stands for no piece, and the flag keeps the log to one line per
    // board.
    if (sum < 1) {
        if (!noWeightLogged)
            engine::log("[MapBoard] level %d: no colour has a weight; no random piece can be drawn", mapId);
        noWeightLogged = true;
        return 0;
    }
    // Takes the first slot whose running total reaches r. With weights 10, 20 and then zeros, r =
    // 11 passes 10 and stops at 30, giving slot 2. A slot of weight 0 is not chosen, as it does
    // not raise the total and r is at least 1.
    int r = random(1, int(sum));
    int running = 0;
    for (int k = 0; k < 6; ++k) {
        running += w[k];
        if (running >= r) return getRealItemId(k + 1);
    }
    return 0;
}

// The weights are parts of 1000, and what they leave over means no power: with 50, 30 and 0, r up
// to 50 gives the first, 51 to 80 the second and 81 to 1000 BuffNone. A number that isKnownBuff
// refuses also gives BuffNone.
MapItemBuff MapBoard::getRandBuffByWeight() {
    int r = random(1, 1000);
    long long running = 0;
    for (int i = 0; i < 3; ++i) {
        running += randBuffWeight[i];
        if (running >= r) return isKnownBuff(randBuff[i]) ? static_cast<MapItemBuff>(randBuff[i]) : BuffNone;
    }
    return BuffNone;
}

// Slots 1 to 6 stand for the level's own choice of kinds; a larger number is already a kind and
// passes through, and anything below 1 gives 0.
int MapBoard::getRealItemId(int slot) const {
    if (slot < 1) return 0;
    if (slot > 6) return slot;
    return realItemId[slot - 1];
}

// --- locks and timers -----------------------------------------------------------------------------

void MapBoard::setOpLock(float) {
    // A count and not a flag, so that overlapping holders each release their own lock.
    ++opLockCnt;
}

void MapBoard::unsetOpLock(float) {
    // Stops at 0: a surplus release would otherwise make the count negative, and acceptsTap treats
    // any value but 0 as locked.
    if (opLockCnt > 0) --opLockCnt;
}

void MapBoard::pauseLoop(float) {
    ++loopLockCnt;
}

void MapBoard::resumeLoop(float) {
    if (loopLockCnt > 0) --loopLockCnt;
}

void MapBoard::onMassActivate() {
    massActivate = true;
    scheduleOnce(&MapBoard::resetNochangeCnt, 1.0f);
}

// Puts the board back to unsettled: isAtRest stays false until the count has reached 20 again and
// the pending chain end is cleared.
void MapBoard::resetNochangeCnt(float) {
    nochangeCnt = 0;
    chainEndPending = true;
}

void MapBoard::runAfter(float delay, const std::function<void()>& fn) {
    runAction(engine::Sequence::create({engine::DelayTime::create(delay), engine::CallFunc::create(fn)}));
}

bool MapBoard::isAtRest() const {
    return !chainEndPending && opLockCnt == 0 && loopLockCnt == 0 && propsEffectCnt == 0 && nochangeCnt >= 20;
}

// --- touches and swaps -------------------------------------------------------------------------------

bool MapBoard::isNearBy(int a, int b) {
    if (a < 0 || a >= kGridCount || b < 0 || b >= kGridCount) return false;
    // The row and column tests matter at the edges: cells 8 and 9 differ by 1, but 8 ends row 0
    // and 9 starts row 1, so they are not neighbours.
    if (a / 9 == b / 9) return a - b == 1 || b - a == 1;
    if (a % 9 == b % 9) return a - b == 9 || b - a == 9;
    return false;
}

MoveDirection MapBoard::getMoveDirection(int from, int to) {
    if (!isNearBy(from, to)) return DirNone;
    if (to == from - 1) return DirLeft;
    if (to == from + 1) return DirRight;
    if (to == from - 9) return DirUp;
    return DirDown;
}

// Limits swaps to at most two starting cells with their directions; a third is refused while both
// places are taken.
bool MapBoard::setOnlyEnableGrid(int index, MoveDirection dir) {
    for (int i = 0; i < 2; ++i) {
        if (onlyEnableGrid[i] == kNoCell) {
            onlyEnableGrid[i] = index;
            onlyEnableDir[i] = dir;
            return true;
        }
    }
    return false;
}

// The direction counts from the starting cell: an entry for cell 40 and DirRight allows 40 to 41,
// but 41 to 40 needs an entry of its own.
bool MapBoard::isSwapAllowed(int from, int to) const {
    if (!isOnlyEnableActive()) return true;
    const int dir = getMoveDirection(from, to);
    for (int i = 0; i < 2; ++i)
        if (onlyEnableGrid[i] == from && onlyEnableDir[i] == dir) return true;
    return false;
}

void MapBoard::unselectGrid() {
    if (!selectedGrid) return;
    selectedGrid->setSelected(false);
    selectedGrid = nullptr;
}

// The gate shared by real touches and tapCell. The lock count keeps taps out while a swap and its
// chain are under way.
bool MapBoard::acceptsTap(const MapGrid* g) const {
    if (gameOver || getGameStatus() != GameStatusPlaying || opLockCnt != 0 || !g->enableMove()) return false;
    return !isOnlyEnableActive() || g->index == onlyEnableGrid[0] || g->index == onlyEnableGrid[1];
}

bool MapBoard::onTouchBegan(engine::Touch* touch, engine::Event* event) {
    auto* g = dynamic_cast<MapGrid*>(event->getCurrentTarget());
    if (!g || g->board != this || !acceptsTap(g)) return false;
    const Vec2 p = convertTouchToNodeSpace(touch);
    const Vec2 c = g->getCellPosition();
    const float cx = float(int(c.x)), cy = float(int(c.y));
    if (p.x < cx - MapGrid::kHalf || p.x > cx + MapGrid::kHalf || p.y < cy - MapGrid::kHalf ||
        p.y > cy + MapGrid::kHalf)
        return false;
    return pressGrid(g);
}

// True means that the tap was accepted, even where pressGrid returned false because it swapped or
// turned to a prop at once.
bool MapBoard::tapCell(int index) {
    MapGrid* g = getGridByPos(index);
    if (!g || !acceptsTap(g)) return false;
    pressGrid(g);
    touchGrid = nullptr; // no finger follows
    return true;
}

int MapBoard::getSelectedCell() const {
    return selectedGrid ? selectedGrid->index : -1;
}

void MapBoard::showHint() {
    if (gameOver || getGameStatus() != GameStatusPlaying || opLockCnt != 0 || !findNextMove()) return;
    removeHint();
    for (int n = 0; n < 3; ++n)
        if (nextMove[n] >= 0 && nextMove[n] < kGridCount) grids[nextMove[n]]->highlight(n);
}

// A waiting prop takes the tap first, then an earlier selection, and otherwise the cell becomes
// the selection. The result is true only in that last case, where a drag may follow.
bool MapBoard::pressGrid(MapGrid* g) {
    if (propsStatus == PropsStatusSwap) {
        doPropsSwap(g);
        return false;
    }
    if (propsStatus == PropsStatusClear) {
        doPropsClearEffect(g);
        return false;
    }
    if (selectedGrid) {
        MapGrid* selected = selectedGrid;
        unselectGrid();
        // A cell that is not a neighbour, or the selected cell itself, falls through and is
        // selected anew.
        if (isNearBy(selected->index, g->index)) {
            swapItem(selected->index, g->index, false);
            return false;
        }
    }
    g->setSelected(true);
    selectedGrid = g;
    touchMoved = false;
    touchGrid = g;
    return true;
}

void MapBoard::onTouchMoved(engine::Touch* touch, engine::Event* event) {
    if (touchMoved) return;
    auto* g = dynamic_cast<MapGrid*>(event->getCurrentTarget());
    if (!g) g = touchGrid;
    if (!g) return;
    // The touch in the cell's own coordinates: 0-70 on each axis inside the cell.
    const Vec2 local =
        convertTouchToNodeSpace(touch) - (g->getCellPosition() - Vec2(MapGrid::kHalf, MapGrid::kHalf));
    if (local.x >= 0 && local.x <= MapGrid::kSize && local.y >= 0 && local.y <= MapGrid::kSize) return;
    touchMoved = true;
    // Sideways wins over up and down: a touch at (75, 80) counts as DirRight.
    MoveDirection dir = local.x < 0                ? DirLeft
                        : local.x > MapGrid::kSize ? DirRight
                        : local.y < 0              ? DirDown
                                                   : DirUp;
    MapGrid* n = g->getGridByDir(dir);
    if (n && n->enableMove()) swapItem(g->index, n->index, false);
}

void MapBoard::onTouchEnded(engine::Touch*, engine::Event*) {}

// Starts the exchange of two pieces and returns before it is finished; onSwapDone completes it.
// The refusals all come before the first change of state, so a swap that returns false leaves the
// board as it was.
bool MapBoard::swapItem(int from, int to, bool back) {
    if (from < 0 || from >= kGridCount || to < 0 || to >= kGridCount) return false;
    const bool byProp = propsStatus == PropsStatusSwap;
    if (!byProp && !isNearBy(from, to)) return false;
    if (!isSwapAllowed(from, to)) return false;
    MapGrid* gFrom = grids[from];
    MapGrid* gTo = grids[to];
    MapItem* a = gFrom->item;
    MapItem* b = gTo->item;
    if (!a || !b || a == b) return false; // nothing to exchange
    // An accepted swap uses up the restriction set by setOnlyEnableGrid.
    onlyEnableGrid[0] = onlyEnableGrid[1] = kNoCell;
    onlyEnableDir[0] = onlyEnableDir[1] = 0;
    unselectGrid();
    removeHint();
    setOpLock();
    clearCnt = 0;
    pitchClearCnt = 0;
    const Vec2 pFrom = gFrom->getCellPosition();
    const Vec2 pTo = gTo->getCellPosition();
    // The callback holds a reference, so the board outlives the movement.
    engine::RefPtr<MapBoard> self(this);
    auto done = engine::CallFunc::create(
        [self, gFrom, gTo, back, byProp] { self->onSwapDone(gFrom, gTo, back, byProp); });
    if (byProp) {
        // Both pieces swing along a curve whose control point is the destination turned about
        // the midpoint by 90 (the engine's point rotation takes radians).
        const Vec2 mid = (pFrom + pTo) * 0.5f;
        auto curve = [&mid](const Vec2& dest) {
            const float c = std::cos(90.0f), s = std::sin(90.0f);
            // The two pieces have opposite values of d, so their curves bend to opposite sides of
            // the midpoint.
            const Vec2 d = dest - mid;
            const Vec2 cp = mid + Vec2(c * d.x - s * d.y, s * d.x + c * d.y);
            engine::BezierConfig config;
            config.endPosition = dest;
            config.controlPoint_1 = cp;
            config.controlPoint_2 = cp;
            return engine::BezierTo::create(kPropSwapTime, config);
        };
        a->runAction(curve(pTo));
        b->runAction(engine::Sequence::create({curve(pFrom), done}));
    } else {
        a->runAction(engine::MoveTo::create(kSwapTime, pTo));
        // Both moves take the same time and only one carries the callback, so onSwapDone runs once
        // per swap.
        b->runAction(engine::Sequence::create({engine::MoveTo::create(kSwapTime, pFrom), done}));
    }
    SoundMgr::getInstance()->playSound(SoundExchangeItem);
    if (!back) ++dropMoveCnt;
    return true;
}

void MapBoard::onSwapDone(MapGrid* from, MapGrid* to, bool back, bool byProp) {
    // During the movement the cells still held their old pieces. Cell and piece point to each
    // other, so both sides change together.
    std::swap(from->item, to->item);
    if (from->item) from->item->grid = from;
    if (to->item) to->item->grid = to;
    nochangeCnt = 0;
    chainEndPending = true;
    unsetOpLock();
    // A swap back ends here with its lock released; a forward one takes a new lock for the chain
    // that follows.
    if (back) return;
    setOpLock(); // held until the end of the move's chain
    // A prop swap does not mark the move limit, leaves swapGrid alone and skips the check for a
    // special pair.
    if (!byProp) {
        swapGrid[0] = from->index;
        swapGrid[1] = to->index;
        if (limitType == MapLimitMove) limitPending = true;
        checkPair(from, to);
    }
    GameEvent::dispatch(GameEventName::MapBoardItemMoved, nullptr);
}
