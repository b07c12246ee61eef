// The board's structural invariants, checked by the simulator's --check mode and by tests.
#include <set>
#include <string>

#include "board/MapBoard.h"

// Compares two views of the same board and returns a text for the first mismatch, or an empty
// string when they agree. The first pass goes from cells to pieces, the second from the piece
// nodes of itemLayer back to cells, so a link broken on either side is found. A null cell ends the
// check before its fields are read.
std::string MapBoard::checkInvariants() const {
    auto cellName = [](const MapGrid* g) { return "cell " + std::to_string(g->index); };
    if (opLockCnt < 0) return "operation lock below 0: " + std::to_string(opLockCnt);
    if (loopLockCnt < 0) return "loop lock below 0: " + std::to_string(loopLockCnt);
    std::set<const engine::Node*> pieces;
    for (engine::Node* child : itemLayer->getChildren())
        pieces.insert(child);
    for (const MapGrid* g : grids) {
        if (!g) return "a cell is missing";
        if (!g->isExist && (g->item || g->occupied)) return cellName(g) + " is a hole but holds a piece";
        // A cell without a piece may still be occupied: it is then kept for a piece on its way, so
        // that is no error.
        if (!g->item) continue;
        if (!pieces.count(g->item)) return cellName(g) + " points at a piece that is not on the board";
        if (g->item->grid != g) return cellName(g) + "'s piece points at another cell";
        if (!g->occupied) return cellName(g) + " has a piece but is not occupied";
    }
    int owners[kGridCount] = {};
    for (engine::Node* child : itemLayer->getChildren()) {
        auto* piece = dynamic_cast<MapItem*>(child);
        if (!piece) continue;
        const bool moving = piece->getNumberOfRunningActions() > 0;
        if (piece->grid) {
            if (piece->grid->board != this) return "a piece belongs to another board";
            if (++owners[piece->grid->index] > 1 && piece->grid->item == piece)
                return cellName(piece->grid) + " is claimed by two pieces";
        }
        // A running action means the piece may still be travelling, so the arrival checks below
        // wait until it stands still.
        if (moving) continue;
        if (!piece->grid)
            return "a piece node is neither moving nor in a cell (kind " + std::to_string(piece->itemId) +
                   ")";
        if (piece->grid->item != piece)
            return "a piece of " + cellName(piece->grid) + " stopped without arriving (kind " +
                   std::to_string(piece->itemId) + ")";
    }
    if (walker && !pieces.count(walker)) return "the walker is not on the board";
    return "";
}
