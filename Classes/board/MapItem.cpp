// Pieces: kind and power, clearing and what a power does when its piece goes, and the
// movements (fall, portal, move in and out, the walker's steps). Every movement is an action on
// the piece node itself and continues in its completion callback.
#include "board/MapItem.h"

#include "app/SoundMgr.h"
#include "board/BoardArt.h"
#include "board/MapBoard.h"
#include "board/MapGrid.h"
#include "board/Random.h"
#include "data/Sys.h"
#include "engine/Actions.h"
#include "engine/Log.h"

using engine::CallFunc;
using engine::MoveBy;
using engine::MoveTo;
using engine::RefPtr;
using engine::Sequence;
using engine::Vec2;

namespace {

// Where a piece moving in direction d starts, relative to its cell: one cell back.
Vec2 stepOf(MoveDirection d) {
    // The vector points along d and is one cell long: DirDown gives (0, -70), as y grows upwards.
    // moveIn subtracts it to find the starting point, while moveOut adds it to leave. Diagonals
    // and DirNone give a zero vector, hence no movement.
    switch (d) {
    case DirUp:
        return Vec2(0, MapGrid::kSize);
    case DirDown:
        return Vec2(0, -MapGrid::kSize);
    case DirLeft:
        return Vec2(-MapGrid::kSize, 0);
    case DirRight:
        return Vec2(MapGrid::kSize, 0);
    default:
        return Vec2();
    }
}

} // namespace

// Returns null for an id that the item table does not know. The new piece is auto-released, so it
// has to be added to a parent or held in a RefPtr to outlive the current frame.
MapItem* MapItem::create(int itemId, MapItemBuff buff) {
    auto* item = new MapItem();
    if (!item->initItem(itemId, buff)) {
        delete item;
        return nullptr;
    }
    item->autorelease();
    return item;
}

// Makes a second piece with the same kind, power and state, as transTo needs for the far side of a
// portal. The cell and position are not copied; the caller sets them.
MapItem* MapItem::create(MapItem* other) {
    if (!other) return nullptr;
    MapItem* item = create(other->itemId, static_cast<MapItemBuff>(other->buff));
    if (!item) return nullptr;
    // These have to follow create(), because setBuff restarts the counter there: a piece with 2
    // left of 5 would otherwise come out with 5 again.
    item->dieTimeCnt = other->dieTimeCnt;
    item->dieTimeFresh = other->dieTimeFresh;
    item->itemBlock = other->itemBlock;
    item->itemShell = other->itemShell;
    // Going through setActive, instead of copying the flag, also starts the copy's blinking.
    if (other->active) item->setActive();
    item->updateSprite();
    return item;
}

bool MapItem::initItem(int id, MapItemBuff b) {
    SysItem* sysItem = Sys::getInstance()->getItemById(id);
    if (!sysItem) {
        engine::log("item not exist: kind %d", id);
        return false;
    }
    if (!Sprite::init()) return false;
    itemId = id;
    // The type must be set before setBuff below, which replaces both itemId and type when the
    // power is BuffToTrap.
    type = int(sysItem->type);
    setContentSize(engine::Size(MapGrid::kSize, MapGrid::kSize));
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setBuff(b);
    return true;
}

// A piece that belongs to no cell falls back on the shared board instance.
MapBoard* MapItem::getBoard() const {
    return grid ? grid->board : MapBoard::getInstance();
}

void MapItem::setItem(int id, MapItemBuff b) {
    itemId = id;
    // BuffToTrap is dropped here like an unknown power, whereas setBuff carries it out. Neither
    // type nor the dieTimeCnt counter is touched.
    buff = isKnownBuff(b) && b != BuffToTrap ? int(b) : 0;
    updateSprite();
}

// Stores the power and applies what comes with it: the two BuffDieTime powers start their counter
// at 5 or 9, and BuffToTrap turns the piece into a trap. An unknown value becomes 0.
void MapItem::setBuff(MapItemBuff b) {
    buff = isKnownBuff(b) ? int(b) : 0;
    if (buff == BuffDieTime5) {
        dieTimeCnt = 5;
        dieTimeFresh = true;
    } else if (buff == BuffDieTime9) {
        dieTimeCnt = 9;
        dieTimeFresh = true;
    } else if (buff == BuffToTrap) {
        // BuffToTrap acts as a one-time order: the piece ends up as a trap with no power, and the
        // value itself is not kept.
        buff = BuffNone;
        itemId = int(ItemID::Trap);
        if (SysItem* trap = Sys::getInstance()->getItemById(itemId))
            type = int(trap->type);
        else
            engine::log("item not exist: kind %d", itemId);
    }
    updateSprite();
}

void MapItem::setActive() {
    // Arming twice has no effect, so the blinking is started once.
    if (active) return;
    active = true;
    startBlink();
}

void MapItem::setActiveBuff(MapItemBuff b) {
    // BuffNone means "arm with the power it already has" and must not wipe that power.
    if (b != BuffNone) setBuff(b);
    setActive();
    if (MapBoard* board = getBoard()) {
        board->onMassActivate();
    }
}

// Draws a new weighted kind that would not sit in the middle of three equal pieces. Lines in which
// this piece would be an end are not checked. After 100 unsuitable draws the old kind stays.
void MapItem::setBuffRandItemId() {
    MapBoard* board = getBoard();
    if (!board || !grid) return;
    auto kindAt = [](const MapGrid* g) { return g && g->item ? g->item->itemId : 0; };
    for (int i = 0; i < 100; ++i) {
        int p = board->getItemIdByWeight();
        // kindAt gives 0 for a missing neighbour or piece, so a drawn 0 has to be skipped before
        // the comparison, or two empty sides would count as a match.
        if (p == 0) continue;
        bool across = kindAt(grid->left()) == p && kindAt(grid->right()) == p;
        bool upDown = kindAt(grid->up()) == p && kindAt(grid->down()) == p;
        if (across || upDown) continue;
        itemId = p;
        updateSprite();
        return;
    }
}

void MapItem::setBuffRandBuff() {
    int r = random(1, 1000);
    // Draws up to 150 give a row power, 151 to 300 a column power and the rest a range bomb, which
    // is 15, 15 and 70 percent of the 1000 values.
    setBuff(r <= 150 ? BuffLineRow : r <= 300 ? BuffLineColumn : BuffRange);
}

// --- clearing ------------------------------------------------------------------------------------

bool MapItem::clear(int combo) {
    // These two kinds cannot be cleared: one leaves through an item exit in fall(), the other
    // through a road exit in walk().
    if (type == int(MapItemType::DropOut) || type == int(MapItemType::Walker)) return false;
    MapGrid* g = grid;
    if (!g) return false;
    MapBoard* board = g->board;
    board->onPieceCleared(itemId);
    // A match scores by its combo, so combo 3 gives 60 points. Powers clear with combo 0 and earn
    // a flat 60.
    g->addScore(combo >= 1 ? 20u * unsigned(combo) : 60u);
    // onClearDone lowers this lock once the piece has shrunk away.
    board->setOpLock();
    // The power to create is read now and carried by the callback, as createBuff is the cell's
    // note for the current pass and may have changed by the time the animation ends.
    MapItemBuff created = static_cast<MapItemBuff>(g->createBuff);
    g->playClearEffect(nullptr);
    stopAllActions();
    RefPtr<MapItem> self(this);
    runAction(Sequence::create({engine::Spawn::create({engine::ScaleTo::create(kClearTime, 0.0f),
                                                       engine::FadeOut::create(kClearTime)}),
                                CallFunc::create([self, created] { self->onClearDone(created); })}));
    // The cell forgets the piece at once, but occupied stays true until onClearDone, so nothing
    // falls in while the piece is shrinking. The piece keeps its grid pointer, because onClearDone
    // still needs the cell.
    if (g->item == this) g->item = nullptr;
    if (type == int(MapItemType::Trap)) g->playEffectOnce(BoardArt::kTrapClearEffect);
    return true;
}

void MapItem::onClearDone(MapItemBuff createBuff) {
    RefPtr<MapItem> keep(this);
    MapGrid* g = grid;
    if (!g) return;
    MapBoard* board = g->board;
    // The cell must be freed before addItem, which refuses an occupied one.
    g->occupied = false;
    board->unsetOpLock();
    if (createBuff != BuffNone && g->addItem(itemId, createBuff))
        SoundMgr::getInstance()->playSound(SoundCreateBomb);
    // The power fires while grid is still set, since fireBuff reads its cell from it. If a new
    // piece has just been created here, the cell is occupied again and a range bomb's armed copy
    // finds no room.
    fireBuff(buff, active);
    grid = nullptr;
    removeFromParent();
}

void MapItem::fireLine(MapGrid* from, MoveDirection d) {
    if (!from) return;
    // Starts at the cell next to from, which itself is not hit, and runs to the edge of the grid.
    // Holes do not stop it, but a trap does.
    for (MapGrid* c = from->getGridByDir(d); c; c = c->getGridByDir(d)) {
        // Has to be read before clear(), which may take the trap out of the cell. The trap is
        // still hit; only the cells behind it are spared.
        bool trap = c->item && c->item->type == int(MapItemType::Trap);
        c->clear(0);
        if (trap) break;
    }
}

// Carries out a power from the piece's cell, so grid must not be null. The clears it requests may
// set off further powers once those pieces finish shrinking.
void MapItem::fireBuff(int power, bool wasArmed) {
    MapGrid* g = grid;
    MapBoard* board = g->board;
    const Vec2 pos = g->getCellPosition();
    switch (power) {
    case BuffLineRow:
        fireLine(g, DirLeft);
        fireLine(g, DirRight);
        board->onLineFired();
        showEffectLine(pos, DirLeft);
        showEffectLine(pos, DirRight);
        break;
    case BuffLineColumn:
        fireLine(g, DirUp);
        fireLine(g, DirDown);
        board->onLineFired();
        showEffectLine(pos, DirUp);
        showEffectLine(pos, DirDown);
        break;
    case BuffBigRange:
    case BuffRange: {
        // Row and column come from the index: cell 40 gives row 4, column 4. The bounds checks
        // below keep a bomb at the edge from wrapping into another row.
        const int r0 = g->index / 9, c0 = g->index % 9;
        // The eight neighbours first; a big range bomb spares neighbouring big range bombs.
        for (int dr = -1; dr <= 1; ++dr) {
            for (int dc = -1; dc <= 1; ++dc) {
                int r = r0 + dr, c = c0 + dc;
                if ((dr == 0 && dc == 0) || r < 0 || r > 8 || c < 0 || c > 8) continue;
                MapGrid* n = board->getGrids()[r * 9 + c];
                if (power == BuffBigRange && n->item && n->item->buff == BuffBigRange) continue;
                n->clear(0);
            }
        }
        if (power == BuffBigRange) {
            for (int dr = -2; dr <= 2; ++dr) {
                for (int dc = -2; dc <= 2; ++dc) {
                    int r = r0 + dr, c = c0 + dc;
                    // Skips the inner 3 x 3 already handled, leaving the 16 outer cells of the 5 x
                    // 5 square. From cell 0, five of them lie on the board.
                    if ((dr > -2 && dr < 2 && dc > -2 && dc < 2) || r < 0 || r > 8 || c < 0 || c > 8)
                        continue;
                    board->getGrids()[r * 9 + c]->clear(0);
                }
            }
        }
        // A bomb that was not armed leaves an armed copy that explodes at the end of the chain.
        if (!wasArmed && g->addItem(itemId, static_cast<MapItemBuff>(power))) g->item->setActive();
        board->onRangeFired();
        showEffectRange(pos);
        break;
    }
    case BuffColorBomb:
        for (MapGrid* target : board->getGrids()) {
            // Hits the pieces of the bomb's own kind, other colour bombs excepted. Cells whose
            // piece is still moving have a null item and are passed over.
            if (!target->item || target->item->itemId != itemId || target->item->buff == BuffColorBomb)
                continue;
            board->showPairEffectSingle(pos, target, [target] { target->doclear(0); });
        }
        break;
    // Clears three rows and three columns. fireLine leaves out its starting cell, but the four
    // neighbours used as starts below have already been hit as first cells of the centre lines.
    // Each diagonal neighbour lies on both a row and a column and gets two clear requests.
    case BuffCrossLine: {
        fireLine(g, DirUp);
        fireLine(g, DirRight);
        fireLine(g, DirDown);
        fireLine(g, DirLeft);
        if (MapGrid* n = g->up()) {
            fireLine(n, DirLeft);
            fireLine(n, DirRight);
        }
        if (MapGrid* n = g->down()) {
            fireLine(n, DirLeft);
            fireLine(n, DirRight);
        }
        if (MapGrid* n = g->right()) {
            fireLine(n, DirUp);
            fireLine(n, DirDown);
        }
        if (MapGrid* n = g->left()) {
            fireLine(n, DirUp);
            fireLine(n, DirDown);
        }
        board->onLineFired();
        for (MapGrid* n : {g->up(), g, g->down()}) {
            if (!n) continue;
            showEffectLine(n->getCellPosition(), DirLeft);
            showEffectLine(n->getCellPosition(), DirRight);
        }
        for (MapGrid* n : {g->left(), g, g->right()}) {
            if (!n) continue;
            showEffectLine(n->getCellPosition(), DirUp);
            showEffectLine(n->getCellPosition(), DirDown);
        }
        break;
    }
    case BuffAddLimit5:
        board->addLimitValueAndUpdate(5);
        break;
    case BuffAddLimit10:
        board->addLimitValueAndUpdate(10);
        break;
    case BuffRandomBuff:
        // A plain piece of the same kind is placed first and then given its random power; nothing
        // happens if the cell has been taken.
        if (g->addItem(itemId, BuffNone)) g->item->setBuffRandBuff();
        break;
    default:
        break;
    }
}

void MapItem::clearBlock() {
    itemBlock = false;
    // The points go through the cell, so a piece without one loses its block but scores nothing.
    if (grid) grid->addScore(100);
    updateSprite();
}

void MapItem::clearShell() {
    itemShell = false;
    if (grid) grid->addScore(100);
    updateSprite();
}

// --- movements -------------------------------------------------------------------------------------

bool MapItem::fall() {
    MapGrid* c = grid;
    if (!c) return false;
    MapBoard* board = c->board;
    if (c->transTarget != MapGrid::kNoCell) {
        MapGrid* target = board->getGridByPos(c->transTarget);
        // On a portal cell nothing else is tried: while the destination is blocked the piece waits
        // and does not slide past.
        if (enablePassGrid(target)) {
            transTo(target);
            return true;
        }
        return false;
    }
    if (c->itemExit && type == int(MapItemType::DropOut) && board->getClearCnt() > 0 &&
        board->getTargetType() == MapTargetDropOut) {
        if (board->onDropOutLeft(itemId)) c->addScore(10000);
        moveOut(DirDown);
        return false;
    }
    MapGrid* last = nullptr;
    // Finds the lowest reachable cell, so that a long drop is one movement: from cell 4 with 13
    // and 22 free and 31 blocked, last is 22. A cell that is due a piece from outside the column
    // ends the search.
    for (MapGrid* n = c->down(); enablePassGrid(n) && !n->willEnterItem(); n = n->down())
        last = n;
    if (last) {
        fallTo(last);
        return true;
    }
    MapGrid* d = c->downleft();
    // A diagonal slide is allowed only where no piece can come from above: either the cell beside
    // is a wall, or both columns are shut off upwards. Otherwise the slide would take a place that
    // a falling piece is about to fill.
    if (enablePassGrid(d) && !d->willEnterItem() &&
        (gridIsWall(c->left()) || (c->checkUpForFall() && d->checkUpForFall()))) {
        fallTo(d);
        return true;
    }
    d = c->downright();
    if (enablePassGrid(d) && !d->willEnterItem() &&
        (gridIsWall(c->right()) || (c->checkUpForFall() && d->checkUpForFall()))) {
        fallTo(d);
        return true;
    }
    return false;
}

void MapItem::fallTo(MapGrid* target) {
    MapGrid* old = grid;
    MapBoard* board = old->board;
    board->setOpLock();
    if (old->item == this) old->item = nullptr;
    // The cells change hands before the animation starts: the old one can take the next piece at
    // once, and the target is reserved so that no other piece picks it. Its item stays null until
    // landing.
    old->occupied = false;
    target->occupied = true;
    grid = target;
    stopAllActions();
    // The time grows with the rows crossed: cell 4 to cell 22 is 2 - 0 = 2 rows. A diagonal step
    // counts as one, and the lower limit of 1 rules out a zero duration.
    int rows = target->index / 9 - old->index / 9;
    if (rows < 0) rows = -rows;
    if (rows < 1) rows = 1;
    RefPtr<MapItem> self(this);
    runAction(Sequence::create({MoveTo::create(kFallRowTime * float(rows), target->getCellPosition()),
                                CallFunc::create([self] { self->onFallDone(); })}));
}

void MapItem::onFallDone() {
    RefPtr<MapItem> keep(this);
    MapBoard* board = getBoard();
    // Lowers the lock taken by fallTo, transTo or moveIn. If the fall goes on, the next movement
    // takes its own.
    if (board) board->unsetOpLock();
    if (!grid) return;
    if (fall()) return;
    if (!grid) return; // left the board through an exit
    // Only a piece that has come to rest is entered in the cell, which is when swaps and matches
    // can see it.
    grid->item = this;
    bounce();
}

// Two nodes share the journey: this one shrinks into the entrance and removes itself, while a copy
// grows out of the exit and becomes the piece in play. Pointers to the old piece are therefore no
// longer valid for the board afterwards.
void MapItem::transTo(MapGrid* target) {
    MapGrid* old = grid;
    MapBoard* board = old->board;
    MapItem* copy = create(this);
    if (!copy) return;
    board->setOpLock();
    const Vec2 pos = target->getCellPosition();
    // The copy starts half a cell above the target's centre at zero size, and its 35 downwards
    // bring it exactly to the centre.
    copy->setPosition(pos + Vec2(0, MapGrid::kHalf));
    copy->setScale(0.0f);
    board->getItemLayer()->addChild(copy, copy->getLocalZOrder());
    copy->grid = target;
    target->occupied = true;
    if (old->item == this) old->item = nullptr;
    old->occupied = false;
    // Without a cell the old node no longer counts as part of the board while it fades into the
    // portal.
    grid = nullptr;
    stopAllActions();
    runAction(Sequence::create({engine::Spawn::create({MoveBy::create(0.1f, Vec2(0, -MapGrid::kHalf)),
                                                       engine::ScaleTo::create(0.1f, 0.0f)}),
                                engine::RemoveSelf::create()}));
    RefPtr<MapItem> next(copy);
    copy->runAction(Sequence::create({engine::Spawn::create({MoveBy::create(0.2f, Vec2(0, -MapGrid::kHalf)),
                                                             engine::ScaleTo::create(0.2f, 1.0f)}),
                                      CallFunc::create([next] { next->onFallDone(); })}));
}

void MapItem::moveIn(MoveDirection dir, bool continueFalling) {
    MapBoard* board = getBoard();
    if (continueFalling && board) board->setOpLock(); // onFallDone lowers it
    const Vec2 step = stepOf(dir);
    const Vec2 pos = grid->getCellPosition();
    // Starting one step back makes the MoveBy end on the cell's centre: for DirDown the piece
    // begins 70 above it.
    setPosition(pos - step);
    if (grid) grid->occupied = true;
    RefPtr<MapItem> self(this);
    runAction(Sequence::create({MoveBy::create(kMoveInTime, step), CallFunc::create([self, continueFalling] {
                                    self->onMoveInDone(continueFalling);
                                })}));
}

void MapItem::onMoveInDone(bool continueFalling) {
    if (continueFalling) {
        onFallDone();
        return;
    }
    // Without continued falling the piece settles where it arrived, and no lock has to be lowered.
    if (grid) grid->item = this;
}

// Frees the cell at once and lets the piece slide one cell further before it is removed. No lock
// is taken, so the board does not wait for it.
void MapItem::moveOut(MoveDirection dir) {
    MapGrid* g = grid;
    if (g) {
        if (g->item == this) g->item = nullptr;
        g->occupied = false;
    }
    grid = nullptr;
    stopAllActions();
    RefPtr<MapItem> self(this);
    runAction(Sequence::create(
        {MoveBy::create(0.1f, stepOf(dir)), CallFunc::create([self] { self->onMoveOutDone(); })}));
}

void MapItem::onMoveOutDone() {
    removeFromParent();
}

// Takes the walker one cell along the road, or home if it stands on the exit. Returns true only
// when a step has begun; on arrival it returns false with grid set to null.
bool MapItem::walk() {
    MapGrid* c = grid;
    if (!c) return false;
    MapBoard* board = c->board;
    if (c->gridType == MapGrid::kRoadExit) {
        // Holds the piece until the function returns, since removeFromParent may drop the last
        // other reference.
        RefPtr<MapItem> keep(this);
        c->addScore(10000);
        if (c->item == this) c->item = nullptr;
        c->occupied = false;
        board->onWalkerHome(this);
        grid = nullptr;
        removeFromParent();
        return false;
    }
    if (c->gridType != MapGrid::kRoad && c->gridType != MapGrid::kRoadEntry) return false;
    MapGrid* n = c->getGridByDir(c->roadDir);
    // The next cell must be road or exit and free. The test is enableWalkerPass because enablePass
    // turns exits away.
    if (!n || (n->gridType != MapGrid::kRoad && n->gridType != MapGrid::kRoadExit) || !n->enableWalkerPass())
        return false;
    board->setOpLock();
    // The lock and the paused loop belong together, and onWalkDone undoes both.
    board->pauseLoop();
    if (c->item == this) c->item = nullptr;
    c->occupied = false;
    grid = n;
    n->occupied = true;
    stopAllActions();
    RefPtr<MapItem> self(this);
    runAction(Sequence::create(
        {MoveTo::create(kWalkTime, n->getCellPosition()), CallFunc::create([self] { self->onWalkDone(); })}));
    return true;
}

void MapItem::onWalkDone() {
    RefPtr<MapItem> keep(this);
    if (MapBoard* board = getBoard()) {
        board->unsetOpLock();
        board->resumeLoop();
    }
    // Keeps stepping until the way is blocked or the exit is reached. After an exit grid is null,
    // so the line below enters the walker only in a cell where it has stopped.
    if (walk()) return;
    if (grid) grid->item = this;
}
