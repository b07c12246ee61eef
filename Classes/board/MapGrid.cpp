// Cells: neighbours, the clear request with its order of covers, layers and covers, the
// spider's turn, refill and placement of pieces.
#include "board/MapGrid.h"

#include "app/Global.h"
#include "board/BoardArt.h"
#include "board/BoardHost.h"
#include "board/MapBoard.h"
#include "board/Random.h"
#include "engine/Actions.h"
#include "engine/Log.h"

MapGrid* MapGrid::create(MapBoard* board, int index) {
    auto* grid = new MapGrid();
    if (!grid->initGrid(board, index)) {
        delete grid;
        return nullptr;
    }
    grid->autorelease();
    return grid;
}

// --- neighbours ------------------------------------------------------------------------------------

MapGrid* MapGrid::up() const {
    // Cells are numbered row by row, nine to a row, so index % 9 is the column. The edge checks in
    // these methods also prevent wrapping: without its check, left() of cell 9 would be cell 8, at
    // the far end of the row above.
    return index >= 9 ? board->getGrids()[index - 9] : nullptr;
}
MapGrid* MapGrid::down() const {
    return index < 72 ? board->getGrids()[index + 9] : nullptr;
}
MapGrid* MapGrid::left() const {
    return index % 9 != 0 ? board->getGrids()[index - 1] : nullptr;
}
MapGrid* MapGrid::right() const {
    return index % 9 != 8 ? board->getGrids()[index + 1] : nullptr;
}
MapGrid* MapGrid::upleft() const {
    return index >= 9 && index % 9 != 0 ? board->getGrids()[index - 10] : nullptr;
}
MapGrid* MapGrid::upright() const {
    return index >= 9 && index % 9 != 8 ? board->getGrids()[index - 8] : nullptr;
}
MapGrid* MapGrid::downleft() const {
    return index < 72 && index % 9 != 0 ? board->getGrids()[index + 8] : nullptr;
}
MapGrid* MapGrid::downright() const {
    return index < 72 && index % 9 != 8 ? board->getGrids()[index + 10] : nullptr;
}

MapGrid* MapGrid::getGridByDir(int d) const {
    switch (d) {
    case DirUpLeft:
        return upleft();
    case DirUp:
        return up();
    case DirUpRight:
        return upright();
    case DirRight:
        return right();
    case DirDownRight:
        return downright();
    case DirDown:
        return down();
    case DirDownLeft:
        return downleft();
    case DirLeft:
        return left();
    default:
        return nullptr;
    }
}

bool MapGrid::willEnterItem() const {
    // An entry cell can get a new piece at any time; another cell expects one only if its
    // transport source now holds a piece that can move.
    if (fillEntry) return true;
    if (transSource == kNoCell) return false;
    MapGrid* source = board->getGridByPos(transSource);
    return source && source->enableMove();
}

bool MapGrid::checkUpForFall() const {
    // True when nothing can still come down this column: the walk passes empty cells and ends at
    // the top edge or a wall. An occupied cell on the way, or one about to receive a piece, makes
    // it false.
    for (const MapGrid* c = up();; c = c->up()) {
        if (!c || c->isWall()) return true;
        if (c->occupied || c->willEnterItem()) return false;
    }
}

// --- the clear request -------------------------------------------------------------------------------

bool MapGrid::clear(int combo) {
    if (!isExist) return false;
    // One request takes one cover, the first found in the order below, and normally leaves the
    // piece alone. An active piece is the exception: with a cobweb over it, the cobweb goes and
    // the piece is cleared in the same call.
    const bool armed = item && item->active;
    bool cover = true;
    bool removed = true;
    if (pitch) {
        removePitch();
    } else if (blockCnt >= 1) {
        removed = subBlockCnt(); // false when this tick already took a layer
    } else if (spider) {
        removeSpider();
    } else if (cobweb) {
        removeCobweb();
    } else if (item && item->itemBlock) {
        item->clearBlock();
    } else if (item && item->itemShell) {
        item->clearShell();
    } else {
        cover = false;
    }
    if (cover && !armed) {
        board->onCellCleared();
        playClearEffect(nullptr);
        return removed;
    }
    if (item) {
        if (!item->clear(combo)) return false;
        if (shellCnt > 0) subShellCnt();
        // With combo 0 the neighbours are not hit. hitByNeighbour clears traps that way, so a row
        // of traps does not go off one after another.
        if (combo >= 1) {
            for (MapGrid* n : {up(), right(), down(), left()})
                if (n) n->hitByNeighbour();
        }
        board->onCellCleared();
        return true;
    }
    // On an empty, uncovered cell only combo 0 takes a layer, and the result is false even then,
    // because no piece was cleared.
    if (combo == 0 && shellCnt > 0) {
        subShellCnt();
        board->onCellCleared();
        playClearEffect(nullptr);
    }
    return false;
}

// Lighter than clear: a cobweb or a piece's shell does not react by itself. A trap goes through
// clear(0), so its own covers still come off first, and a trap under a cobweb loses just the
// cobweb.
void MapGrid::hitByNeighbour() {
    if (!isExist) return;
    if (pitch)
        removePitch();
    else if (blockCnt > 0)
        subBlockCnt();
    else if (spider)
        removeSpider();
    else if (item && item->type == int(MapItemType::Trap))
        clear(0);
    else if (item && item->itemBlock)
        item->clearBlock();
}

void MapGrid::addScore(unsigned points) {
    // The board must hear of the points before the view is updated, since the view is given the
    // board's total.
    board->onScored(points);
    scoreSum += points;
    if (BoardHost* view = board->host()) {
        engine::Vec2 corner = getCellPosition() - engine::Vec2(kHalf, kHalf);
        view->updateScore(board->getGridLayer()->convertToWorldSpace(corner), int(board->getScore()));
    }
}

// --- layers and covers ---------------------------------------------------------------------------------

bool MapGrid::subShellCnt() {
    if (shellCnt < 1) return false;
    // The effect is chosen by the count before it drops, to match the layer being removed;
    // renderGrid then draws what remains.
    playEffectOnce(BoardArt::shellClearEffect(shellCnt));
    --shellCnt;
    addScore(1000);
    renderGrid();
    return true;
}

bool MapGrid::subBlockCnt() {
    // blockHit limits the loss to one layer however many neighbours clear together: with blockCnt
    // 3 and two hits, the first leaves 2 and the second returns false.
    if (blockCnt < 1 || blockHit) return false;
    blockHit = true;
    playEffectOnce(BoardArt::blockClearEffect(blockCnt));
    --blockCnt;
    addScore(100);
    renderGrid();
    return true;
}

void MapGrid::removePitch() {
    if (!pitch) return;
    pitch = false;
    playEffectOnce(BoardArt::kPitchClearEffect);
    addScore(20);
    board->onPitchCleared();
    renderGrid();
}

void MapGrid::removeCobweb() {
    if (!cobweb) return;
    cobweb = false;
    playEffectOnce(BoardArt::kCobwebClearEffect);
    addScore(100);
    renderGrid();
}

void MapGrid::removeSpider() {
    if (!spider) return;
    spider = false;
    playEffectOnce(BoardArt::kSpiderClearEffect);
    addScore(100);
    renderGrid();
}

void MapGrid::addPitch() {
    if (pitch) return;
    pitch = true;
    cobweb = false;
    spider = false;
    removeItem();
    // removeItem does nothing while item is null, yet a cell whose piece is still moving in is
    // occupied without an item, so the flag is reset here as well.
    occupied = false;
    renderGrid();
}

void MapGrid::addCobweb() {
    if (cobweb) return;
    cobweb = true;
    renderGrid();
}

// Whether the spider's piece, freed by the spider leaving in direction d, would complete a line.
bool MapGrid::completesLineIfLeft(MoveDirection d) const {
    const int kind = item->itemId;
    auto same = [kind](const MapGrid* g) { return g && g->enableMatchClear() && g->item->itemId == kind; };
    MoveDirection a1, a2, opposite;
    if (d == DirUp || d == DirDown) {
        a1 = DirLeft;
        a2 = DirRight;
        opposite = d == DirUp ? DirDown : DirUp;
    } else {
        a1 = DirUp;
        a2 = DirDown;
        opposite = d == DirLeft ? DirRight : DirLeft;
    }
    // Direction d is not examined, because the spider is about to sit there. For DirUp the tests
    // are left with right, then two in a row to the left, to the right and below.
    if (same(getGridByDir(a1)) && same(getGridByDir(a2))) return true;
    for (MoveDirection e : {a1, a2, opposite}) {
        const MapGrid* c1 = getGridByDir(e);
        if (same(c1) && same(c1->getGridByDir(e))) return true;
    }
    return false;
}

void MapGrid::moveSpider() {
    // The flag travels with the spider to its new cell, so calling this on that cell in the same
    // turn does not move it a second time.
    if (!spider || !item || spiderMoved) return;
    MoveDirection dirs[4] = {DirUp, DirRight, DirDown, DirLeft};
    forwardShuffle(dirs, 4);
    for (MoveDirection d : dirs) {
        MapGrid* n = getGridByDir(d);
        if (!n || !n->enableSpiderMove()) continue;
        if (completesLineIfLeft(d)) continue;
        spider = false;
        spiderMoved = false;
        cobweb = true;
        n->spider = true;
        n->spiderMoved = true;
        n->cobweb = true;
        // The flags of both cells have already changed, so the rules see the spider in its new
        // cell at once. This cell is redrawn now, the other only when the walk ends.
        renderGrid();
        // The walk takes 0.1 s under the operation lock whether or not the spider is drawn.
        board->setOpLock();
        engine::Node* walkerNode = board->createSpiderWalk(this, n);
        MapBoard* b = board;
        b->runAfter(0.1f, [b, n, walkerNode] {
            if (walkerNode) walkerNode->removeFromParent();
            n->renderGrid();
            b->unsetOpLock();
        });
        return;
    }
}

// --- pieces -----------------------------------------------------------------------------------------

void MapGrid::fill(MoveDirection dir) {
    int kind = board->getItemIdByWeight();
    // Once the score reaches the third star, a cell avoids repeating the kind it was last filled
    // with. The redraws are limited, so a repeat remains possible, for instance when just one kind
    // can be drawn.
    if (board->getScore() >= board->getStarScore()[2]) {
        for (int i = 0; i < MapBoard::kMaxRedraws && kind == lastFillItemId; ++i)
            kind = board->getItemIdByWeight();
    }
    const bool dropOut = fillEntry && board->applyDropRelease(kind);
    if (kind == 0) return; // no colour can be drawn (logged once by the board)
    MapItemBuff buff = BuffNone;
    if (!dropOut && kind >= 1 && kind <= 6) buff = board->getRandBuffByWeight();
    MapItem* piece = MapItem::create(kind, buff);
    if (!piece) return;
    piece->setPosition(getCellPosition());
    board->getItemLayer()->addChild(piece, piece->getLocalZOrder());
    piece->grid = this;
    // The cell is reserved at once, but item is set here only without a direction. A piece that
    // moves in is handed to moveIn, and until item is set the cell reads as occupied with nothing
    // at rest.
    occupied = true;
    if (dir == DirUp || dir == DirRight || dir == DirDown || dir == DirLeft)
        piece->moveIn(dir, false);
    else
        item = piece;
    lastFillItemId = kind;
}

bool MapGrid::addItem(int itemId, MapItemBuff buff) {
    if (occupied) return false;
    MapItem* piece = MapItem::create(itemId, buff);
    if (!piece) return false;
    piece->setPosition(getCellPosition());
    board->getItemLayer()->addChild(piece, piece->getLocalZOrder());
    piece->grid = this;
    item = piece;
    occupied = true;
    if (itemId == int(ItemID::Walker)) board->setWalker(piece);
    return true;
}

void MapGrid::removeItem() {
    if (!item) return;
    MapItem* piece = item;
    // All links are cut before removeFromParent, which may release the piece. Clearing the board's
    // walker avoids a dangling pointer, and the null grid tells an arrow still in flight that its
    // piece is gone.
    item = nullptr;
    occupied = false;
    if (board->getWalker() == piece) board->setWalker(nullptr);
    piece->grid = nullptr;
    piece->removeFromParent();
}

void MapGrid::initFill() {
    removeItem();
    // An empty or absent neighbour counts as 0, which never equals a drawn kind because a draw of
    // 0 returns early; cells not filled yet therefore cannot form a line.
    auto kindAt = [](const MapGrid* g) { return g && g->item ? g->item->itemId : 0; };
    const int l1 = kindAt(left()), l2 = left() ? kindAt(left()->left()) : 0;
    const int r1 = kindAt(right()), r2 = right() ? kindAt(right()->right()) : 0;
    const int d1 = kindAt(down()), d2 = down() ? kindAt(down()->down()) : 0;
    const int u1 = kindAt(up()), u2 = up() ? kindAt(up()->up()) : 0;
    int kind = 0;
    // With two pieces of kind 3 to the left, a draw of 3 is thrown back and another made. After
    // kMaxRedraws the last kind is kept even if it makes a line, so the loop ends when no other
    // kind is available.
    for (int i = 0; i < MapBoard::kMaxRedraws; ++i) {
        kind = board->getItemIdByWeight();
        if (kind == 0) return; // no colour can be drawn (logged once by the board)
        bool line = (l1 == kind && l2 == kind) || (l1 == kind && r1 == kind) || (r1 == kind && r2 == kind) ||
                    (d1 == kind && d2 == kind) || (d1 == kind && u1 == kind) || (u1 == kind && u2 == kind);
        if (!line) break;
    }
    if (!addItem(kind, static_cast<MapItemBuff>(startBuff))) return;
    item->itemBlock = startBlock;
    item->itemShell = startShell;
    item->updateSprite();
}
