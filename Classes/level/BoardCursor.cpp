#include "level/BoardCursor.h"

#include "app/Global.h"
#include "board/MapBoard.h"
#include "board/MapGrid.h"
#include "engine/DrawNode.h"
#include "engine/Events.h"
#include "level/BoardView.h"

namespace {
const engine::Color4F kCursorColour(1.0f, 0.93f, 0.35f, 1.0f);
} // namespace

BoardCursor* BoardCursor::create(BoardView* view) {
    auto* c = new BoardCursor();
    if (c->initWithView(view)) {
        c->autorelease();
        return c;
    }
    delete c;
    return nullptr;
}

bool BoardCursor::initWithView(BoardView* view) {
    if (!init() || !view) return false;
    view_ = view;
    frame_ = engine::DrawNode::create();
    const float h = MapGrid::kHalf - kLineWidth / 2;
    for (float inset = 0; inset < kLineWidth; inset += 1)
        frame_->drawRect(engine::Vec2(-h - inset, -h - inset), engine::Vec2(h + inset, h + inset),
                         kCursorColour);
    addChild(frame_);
    setVisible(false);
    return true;
}

MapBoard* BoardCursor::board() const {
    return view_ ? view_->getBoard() : nullptr;
}

bool BoardCursor::picked() const {
    MapBoard* b = board();
    return b && shown_ && b->getSelectedCell() == cell_;
}

void BoardCursor::show() {
    if (shown_) return;
    shown_ = true;
    // Where the guide wants the swap, else where the cursor was last.
    if (MapBoard* b = board())
        for (int c : b->getOnlyEnableGrid())
            if (c >= 0 && c < MapBoard::kGridCount) {
                cell_ = c;
                break;
            }
    place();
    setVisible(true);
}

void BoardCursor::hide() {
    shown_ = false;
    setVisible(false);
}

void BoardCursor::place() {
    MapBoard* b = board();
    if (!b || !b->getGridLayer() || !getParent()) return;
    const engine::Vec2 world = b->getGridLayer()->convertToWorldSpace(MapGrid::positionOf(cell_));
    setPosition(getParent()->convertToNodeSpace(world));
    const engine::Vec2 next =
        b->getGridLayer()->convertToWorldSpace(MapGrid::positionOf(cell_) + engine::Vec2(1, 0));
    setScale((next - world).length()); // the board is drawn smaller on some screens
}

void BoardCursor::moveBy(int dx, int dy) {
    MapBoard* b = board();
    if (!b) return;
    int row = cell_ / 9, col = cell_ % 9;
    // Steps over holes in the board to the next cell there is; stays at the edge.
    for (;;) {
        row += dy;
        col += dx;
        if (row < 0 || row > 8 || col < 0 || col > 8) return;
        const MapGrid* g = b->getGridByPos(row * 9 + col);
        if (g && g->isExist) break;
    }
    cell_ = row * 9 + col;
    place();
}

bool BoardCursor::putDownOnBack() {
    if (!picked()) return false;
    board()->unselectGrid();
    return true;
}

bool BoardCursor::onKey(engine::KeyCode key) {
    using K = engine::KeyCode;
    MapBoard* b = board();
    if (!b) return false;
    int dx = 0, dy = 0;
    switch (key) {
    case K::KEY_LEFT_ARROW:
        dx = -1;
        break;
    case K::KEY_RIGHT_ARROW:
        dx = 1;
        break;
    case K::KEY_UP_ARROW:
        dy = -1; // rows count down the board
        break;
    case K::KEY_DOWN_ARROW:
        dy = 1;
        break;
    case K::KEY_SPACE:
    case K::KEY_ENTER:
        if (!shown_) {
            show();
            return true;
        }
        if (picked())
            b->unselectGrid(); // a second press puts the piece down
        else
            b->tapCell(cell_); // picks it up, or gives the waiting prop its cell
        return true;
    case K::KEY_H:
        b->showHint();
        return true;
    case K::KEY_P:
        Global::onPressReturn(); // the pause window, as the back key opens it
        return true;
    case K::KEY_1:
    case K::KEY_2:
    case K::KEY_3:
    case K::KEY_4:
        view_->pressPropButton(int(key) - int(K::KEY_1) + 1);
        return true;
    default:
        return false;
    }
    if (!shown_) {
        show(); // the first arrow only brings the cursor up
        return true;
    }
    if (picked()) {
        // The picked piece goes to that neighbour; the cursor follows it.
        const int row = cell_ / 9 + dy, col = cell_ % 9 + dx;
        if (row < 0 || row > 8 || col < 0 || col > 8) return true;
        if (b->tapCell(row * 9 + col)) {
            cell_ = row * 9 + col;
            place();
        }
        return true;
    }
    moveBy(dx, dy);
    return true;
}
