// The match scan, the move search, the hint and the shuffle. The scan and the search first
// read each cell's predicates once into small arrays, then work on those: they run every tick
// and after every chain, and the predicates do not change while they run.
#include "board/BoardHost.h"
#include "board/MapBoard.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "board/Random.h"
#include "engine/Actions.h"

namespace {

// The kind of the cell's piece when it takes part in matching, else 0.
inline int matchKind(const MapGrid* g) {
    return g->enableMatchClear() ? g->item->itemId : 0;
}

// What the move search reads of a cell: its matching kind (else 0), whether it can be moved, and,
// for a movable piece of a colour kind, its power (else -1).
inline void classify(const MapGrid* g, int& kind, bool& movable, int& power) {
    kind = 0;
    movable = false;
    power = -1;
    if (!g->holdsFreePiece()) return;
    const MapItem* it = g->item;
    movable = g->freePieceMoves();
    if (movable && it->isColourKind()) power = it->buff;
    if (g->freePieceMatches()) kind = it->itemId;
}

} // namespace

void MapBoard::clearClearData() {
    for (MapGrid* g : grids) {
        g->clearGroup = 0;
        g->clearShape = 0;
        g->createBuff = 0;
    }
}

namespace {

// What a vertical line looks at above itself in a column: kAboveStop ends the look (a hole or a
// cell nothing belongs to), kAboveFalling a cell whose piece is still on its way, else the kind
// of the piece at rest there.
constexpr int kAboveStop = -1;
constexpr int kAboveFalling = -2;

inline int aboveOf(const MapGrid* g, const MapItem* piece) {
    if (!g->isExist || !g->occupied) return kAboveStop;
    return piece ? piece->itemId : kAboveFalling;
}

// The match scan over prepared cells: kind[i] is the matching kind of cell i (0 none), above[i]
// what a vertical line sees there (aboveOf), swapA and swapB the cells of the player's swap (a
// four-line makes its power on one of them when it can). Writes every line into `out`.
void scanLines(const int* kind, const int* above, int swapA, int swapB, MapBoard::ClearMarks& out) {
    int* group = out.group;
    int* shape = out.shape;
    int* buff = out.createBuff;
    auto isSwap = [swapA, swapB](int i) { return i == swapA || i == swapB; };

    // Horizontal lines, row by row, left to right; a run longer than five is cut after five.
    for (int row = 0; row < 9; ++row) {
        for (int col = 0; col <= 6;) {
            const int i = row * 9 + col;
            const int k = kind[i];
            if (k == 0 || kind[i + 1] != k || kind[i + 2] != k) {
                ++col;
                continue;
            }
            const int number = ++out.groupCnt;
            const bool same4 = col + 3 <= 8 && kind[i + 3] == k;
            const bool same5 = same4 && col + 4 <= 8 && kind[i + 4] == k;
            int length = 3, lineShape = 1;
            if (same5) {
                length = 5;
                lineShape = 4;
                buff[i + 2] = BuffColorBomb;
            } else if (same4) {
                length = 4;
                lineShape = 2;
                buff[isSwap(i + 1) ? i + 1 : i + 2] = BuffLineColumn;
            }
            for (int j = 0; j < length; ++j) {
                group[i + j] = number;
                shape[i + j] = lineShape;
            }
            col += length;
        }
    }

    // Vertical lines, column by column, top to bottom, merging with crossing horizontal lines.
    for (int col = 0; col < 9; ++col) {
        for (int row = 0; row <= 6;) {
            const int i = row * 9 + col;
            const int k = kind[i];
            if (k == 0 || shape[i] == 3 || shape[i] == 4 || kind[i + 9] != k || kind[i + 18] != k) {
                ++row;
                continue;
            }
            // A piece of this kind still falling into the column above: not a line yet.
            bool falling = false;
            for (int r = row - 1; r >= 0; --r) {
                const int a = above[r * 9 + col];
                if (a == kAboveStop) break;
                if (a == kAboveFalling) {
                    falling = true;
                    break;
                }
                if (a != k) break;
            }
            if (falling) {
                ++row;
                continue;
            }
            int number = ++out.groupCnt;
            const bool same4 = row + 3 <= 8 && kind[i + 27] == k;
            const bool same5 = same4 && row + 4 <= 8 && kind[i + 36] == k;
            int length = 3, lineShape = 1;
            if (same5) {
                length = 5;
                lineShape = 4;
                buff[i + 18] = BuffColorBomb;
            } else if (same4) {
                length = 4;
                lineShape = 2;
                buff[isSwap(i + 9) ? i + 9 : i + 18] = BuffLineRow;
            }
            const int runShape = lineShape;
            bool crossed = false;
            for (int j = 0; j < length; ++j) {
                const int x = i + 9 * j;
                if (shape[x] == 4) continue;
                if (group[x] != 0 && !crossed && runShape != 4) {
                    const int f = group[x];
                    for (int y = x; y % 9 != 0 && kind[y - 1] == k; --y) {
                        shape[y - 1] = 3;
                        buff[y - 1] = 0;
                    }
                    for (int y = x; y % 9 != 8 && kind[y + 1] == k; ++y) {
                        shape[y + 1] = 3;
                        buff[y + 1] = 0;
                    }
                    for (int y = x; y >= 9 && kind[y - 9] == k; y -= 9) {
                        group[y - 9] = f;
                        shape[y - 9] = 3;
                        buff[y - 9] = 0;
                    }
                    if (runShape == 2) {
                        for (int y = x; y < 72 && kind[y + 9] == k; y += 9)
                            buff[y + 9] = 0;
                    }
                    buff[x] = BuffRange;
                    lineShape = 3;
                    number = f;
                    crossed = true;
                }
                group[x] = number;
                shape[x] = lineShape;
            }
            row += length;
        }
    }
}

} // namespace

void MapBoard::createClearData() {
    int kind[kGridCount], above[kGridCount];
    for (int i = 0; i < kGridCount; ++i) {
        kind[i] = matchKind(grids[i]);
        above[i] = aboveOf(grids[i], grids[i]->item);
    }
    ClearMarks marks;
    scanLines(kind, above, swapGrid[0], swapGrid[1], marks);
    clearGroupCnt = marks.groupCnt;
    for (int i = 0; i < kGridCount; ++i) {
        grids[i]->clearGroup = marks.group[i];
        grids[i]->clearShape = marks.shape[i];
        grids[i]->createBuff = marks.createBuff[i];
    }
}

MapBoard::ClearMarks MapBoard::previewSwap(int from, int to) const {
    ClearMarks marks;
    if (from < 0 || from >= kGridCount || to < 0 || to >= kGridCount) return marks;
    int kind[kGridCount], above[kGridCount];
    for (int i = 0; i < kGridCount; ++i) {
        const MapGrid* g = grids[i];
        const MapItem* piece = i == from ? grids[to]->item : i == to ? grids[from]->item : g->item;
        kind[i] = g->enableMatchClearOf(piece) ? piece->itemId : 0;
        above[i] = aboveOf(g, piece);
    }
    scanLines(kind, above, from, to, marks);
    return marks;
}

bool MapBoard::haveClearableGrids() {
    createClearData();
    for (const MapGrid* g : grids)
        if (g->clearGroup != 0) return true;
    return false;
}

bool MapBoard::checkMove(int a, int b, MapGrid* mover, int kind) {
    if (!mover || !mover->enableMove() || !mover->enableMatchClear() || mover->item->itemId != kind)
        return false;
    nextMove[0] = a;
    nextMove[1] = b;
    nextMove[2] = mover->index;
    return true;
}

namespace {

// The move search works on a padded 13 x 13 copy of the board (two cells of margin on each side)
// so that neighbour lookups need no bounds checks.
constexpr int kPad = 13;
constexpr int kPadCells = kPad * kPad;

struct PadTables {
    int8_t cell[kPadCells]; ///< board index of a padded position, -1 in the margin
};

constexpr PadTables makePadTables() {
    PadTables t{};
    for (int p = 0; p < kPadCells; ++p) {
        const int r = p / kPad - 2, c = p % kPad - 2;
        const bool inside = r >= 0 && r < 9 && c >= 0 && c < 9;
        t.cell[p] = int8_t(inside ? r * 9 + c : -1);
    }
    return t;
}

constexpr PadTables kPadTables = makePadTables();

} // namespace

bool MapBoard::findNextMove() {
    nextMove[0] = nextMove[1] = nextMove[2] = -1;
    constexpr int W = kPad;
    int8_t pk[kPadCells]; // matching kind, 0 none
    bool pm[kPadCells];   // movable
    int8_t pp[kPadCells]; // power of a movable colour piece, -1 none
    std::memset(pk, 0, sizeof pk);
    std::memset(pm, 0, sizeof pm);
    // Rows are classified just before the search needs them (up to three rows below the one it
    // looks at): most searches end within the first rows.
    int classifiedRows = 0;
    auto classifyRowsTo = [&](int lastRow) {
        for (; classifiedRows <= lastRow && classifiedRows < 9; ++classifiedRows) {
            for (int col = 0; col < 9; ++col) {
                const int p = (classifiedRows + 2) * W + col + 2;
                int kind = 0, power = -1;
                bool movable = false;
                classify(grids[classifiedRows * 9 + col], kind, movable, power);
                pk[p] = int8_t(kind);
                pm[p] = movable;
                pp[p] = int8_t(power >= 0 && power <= 12 ? power : -1);
            }
        }
    };
    auto cellOf = [](int p) { return int(kPadTables.cell[p]); };
    // A mover at padded position p of kind k completes the line (pair a, b); checkMove takes it.
    auto mover = [&](int a, int b, int p, int k) {
        if (!pm[p] || pk[p] != k) return false;
        return checkMove(cellOf(a), cellOf(b), grids[cellOf(p)], k);
    };
    for (int row = 0; row < 9; ++row) {
        classifyRowsTo(row + 3);
        for (int col = 0; col < 9; ++col) {
            const int p = (row + 2) * W + col + 2;
            const int k = pk[p];
            if (k == 0) continue;
            // gap across: g _ k, the gap filled from above or below
            if (pm[p + 1] && pk[p + 2] == k &&
                (mover(p, p + 2, p + 1 - W, k) || mover(p, p + 2, p + 1 + W, k)))
                return true;
            // gap down
            if (pm[p + W] && pk[p + 2 * W] == k &&
                (mover(p, p + 2 * W, p + W - 1, k) || mover(p, p + 2 * W, p + W + 1, k)))
                return true;
            // pair across, completed on the right, then on the left
            if (pk[p + 1] == k) {
                const int b = p + 2, c = p - 1;
                if (pm[b] &&
                    (mover(p, p + 1, b - W, k) || mover(p, p + 1, b + 1, k) || mover(p, p + 1, b + W, k)))
                    return true;
                if (pm[c] &&
                    (mover(p, p + 1, c - W, k) || mover(p, p + 1, c - 1, k) || mover(p, p + 1, c + W, k)))
                    return true;
            }
            // pair down, completed below, then above
            if (pk[p + W] == k) {
                const int b = p + 2 * W, c = p - W;
                if (pm[b] &&
                    (mover(p, p + W, b - 1, k) || mover(p, p + W, b + 1, k) || mover(p, p + W, b + W, k)))
                    return true;
                if (pm[c] &&
                    (mover(p, p + W, c - W, k) || mover(p, p + W, c - 1, k) || mover(p, p + W, c + 1, k)))
                    return true;
            }
        }
    }
    // Two special pieces side by side also make a move; a pair needs a bomb power in it. Every
    // row has been classified by now.
    bool anyBomb = false;
    for (int i = 0; i < kGridCount; ++i)
        anyBomb = anyBomb || checkBuffIsBomb(pp[(i / 9 + 2) * W + (i % 9 + 2)]);
    if (!anyBomb) return false;
    for (int i = 0; i < kGridCount; ++i) {
        const int p = (i / 9 + 2) * W + (i % 9 + 2);
        if (pp[p] < 0) continue;
        const int right = i % 9 != 8 ? p + 1 : -1, down = i < 72 ? p + W : -1;
        for (int q : {right, down}) {
            if (q < 0 || pp[q] < 0 || (!checkBuffIsBomb(pp[p]) && !checkBuffIsBomb(pp[q]))) continue;
            if (getBuffPair(pp[p], pp[q]) != PairNone) {
                nextMove[0] = i;
                nextMove[1] = cellOf(q);
                nextMove[2] = -1;
                return true;
            }
        }
    }
    return false;
}

void MapBoard::removeHint() {
    for (engine::Node*& mark : hintSprite) {
        if (mark) mark->removeFromParent();
        mark = nullptr;
    }
}

void MapBoard::shuffle(bool withTip) {
    setOpLock();
    if (!withTip) {
        doShuffle();
        return;
    }
    BoardHost* v = host();
    if (!v) {
        doShuffle();
        return;
    }
    engine::RefPtr<MapBoard> self(this);
    v->showShuffleTip([self] { self->doShuffle(); });
}

void MapBoard::doShuffle() {
    std::vector<MapGrid*> cells;
    std::vector<MapItem*> pieces;
    for (MapGrid* g : grids) {
        if (!g->enableShuffle()) continue;
        cells.push_back(g);
        pieces.push_back(g->item);
    }
    const int n = int(cells.size());
    bool found = false;
    for (int attempt = 0; attempt < kMaxShuffleAttempts && n > 0; ++attempt) {
        forwardShuffle(pieces.data(), n);
        for (int j = 0; j < n; ++j) {
            cells[j]->item = pieces[j];
            pieces[j]->grid = cells[j];
        }
        if (findNextMove() && !haveClearableGrids()) {
            found = true;
            break;
        }
    }
    clearClearData();
    if (!found) {
        for (MapGrid* g : cells)
            g->item->setPosition(g->getCellPosition());
        showGameFailed();
        return;
    }
    shuffleCells = cells;
    for (MapGrid* g : cells) {
        g->playClearEffect(nullptr);
        g->item->stopAllActions();
        g->item->runAction(engine::ScaleTo::create(0.2f, 0.0f));
    }
    runAfter(0.2f, [this] { onShuffleClearDone(); });
}

void MapBoard::onShuffleClearDone() {
    for (MapGrid* g : shuffleCells) {
        MapItem* piece = g->item;
        if (!piece) continue;
        piece->stopAllActions();
        piece->setPosition(g->getCellPosition());
        piece->setScale(0.0f);
        piece->runAction(engine::ScaleTo::create(0.2f, 1.0f));
    }
    shuffleCells.clear();
    runAfter(0.2f, [this] { unsetOpLock(); });
}
