// Playing a level without a pointer: a cursor on one cell of the board, shown at the first key
// press and hidden again at the next touch or click. Arrows (W A S D, a pad's arrows) move it;
// Space or Enter picks up the piece under it, and an arrow then swaps it with that neighbour
// (Space again, or the back key, puts it down); a prop that waits for a cell takes the cursor's.
// H shows the hint, P pauses, 1-4 press the props bar's buttons. Every move goes through the
// board's own tap (MapBoard::tapCell), so the guide, locks and props rule keys as they rule
// fingers. Keys reach it only while no window is open.
#pragma once

#include "engine/Node.h"

class BoardView;
class MapBoard;
namespace engine {
class DrawNode;
enum class KeyCode : int;
} // namespace engine

class BoardCursor : public engine::Node {
  public:
    /// Outline of the cursor: colour and width in design points.
    static constexpr float kLineWidth = 5;

    static BoardCursor* create(BoardView* view);

    /// The cell under the cursor, or -1 while it is hidden.
    int getCell() const { return shown_ ? cell_ : -1; }
    /// The back key while a piece is picked up puts it down (true); otherwise false.
    bool putDownOnBack();
    /// Handles one key press; true when it was the board's.
    bool onKey(engine::KeyCode key);
    /// A touch or click: the pointer takes over until the next key.
    void hide();
    /// Puts the cursor over its cell, at the board's scale (after the board moved).
    void place();

  private:
    bool initWithView(BoardView* view);
    MapBoard* board() const;
    void show();
    void moveBy(int dx, int dy);
    bool picked() const;

    BoardView* view_ = nullptr; // the level scene, our parent
    engine::DrawNode* frame_ = nullptr;
    int cell_ = 40; // the middle of the board
    bool shown_ = false;
};
