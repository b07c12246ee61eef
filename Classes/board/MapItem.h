// A piece on the board: an item kind plus an optional special power. Pieces are children of the
// board's piece layer; their picture is a child node rebuilt by updateSprite(). The rules move
// the piece node itself (falls, swaps, clears), so timings do not depend on the picture.
#pragma once

#include "board/MapItemBuff.h"
#include "board/MoveDirection.h"
#include "engine/Sprite.h"

class MapBoard;
class MapGrid;

class MapItem : public engine::Sprite {
  public:
    /// Seconds per row of a fall (a diagonal step takes one row).
    static constexpr float kFallRowTime = 0.1f;
    /// Seconds a piece takes to move in from a neighbouring cell.
    static constexpr float kMoveInTime = 0.1f;
    /// Seconds from the start of a clear to onClearDone.
    static constexpr float kClearTime = 0.2f;
    /// Seconds of a walker's step.
    static constexpr float kWalkTime = 0.1f;

    /// A new piece (auto-released); null, with the log line "item not exist", for a kind outside
    /// the item table.
    static MapItem* create(int itemId, MapItemBuff buff);
    /// A copy of `other` (kind, power, countdown, lock, own shell, armed); null for null.
    static MapItem* create(MapItem* other);

    /// One of the six colour kinds (the kinds that match).
    bool isColourKind() const { return itemId >= 1 && itemId <= 6; }

    /// Sets kind and power and redraws; the category is not looked up again.
    void setItem(int itemId, MapItemBuff buff);
    /// Sets the power (9 and 10 restart the countdown, 15 makes a trap) and redraws. Values
    /// without a meaning are stored as no power.
    void setBuff(MapItemBuff b);
    /// Arms the piece: it no longer matches and explodes at the end of the chain.
    void setActive();
    /// setBuff(b) when b is not 0, then setActive(), and marks the board's mass activation.
    void setActiveBuff(MapItemBuff b);
    /// Draws a new kind for a colour changer (never completing a line with its neighbours).
    void setBuffRandItemId();
    /// Gives a random line (15 %, 15 %) or range (70 %) power.
    void setBuffRandBuff();

    /// Starts removing the piece; false for drop-out pieces and walkers.
    bool clear(int combo);
    /// Finishes the removal: frees the cell, places a created special piece, fires the power.
    void onClearDone(MapItemBuff createBuff);
    void clearBlock();
    void clearShell();

    /// Starts the next fall, portal passage or exit; false when the piece stays.
    bool fall();
    void fallTo(MapGrid* target);
    void onFallDone();
    void transTo(MapGrid* target);
    /// Moves in from the neighbouring cell opposite to `dir` (for DirDown: from above).
    void moveIn(MoveDirection dir, bool continueFalling);
    void onMoveInDone(bool continueFalling);
    /// Moves out of the board in direction `dir` and is removed.
    void moveOut(MoveDirection dir);
    void onMoveOutDone();
    /// The walker's step; true when a step started.
    bool walk();
    void onWalkDone();

    // --- drawing (never read back by the rules) -------------------------------------------------
    /// Rebuilds the picture from kind and power.
    void updateSprite();
    void showEffectLine(const engine::Vec2& p, MoveDirection d);
    void showEffectRange(const engine::Vec2& p);

    MapBoard* getBoard() const;

    MapGrid* grid = nullptr;        ///< the cell the piece belongs to (not owned); null once gone
    int itemId = 0;                 ///< item kind (ItemID)
    int type = 0;                   ///< category of the kind (MapItemType)
    int buff = 0;                   ///< special power (MapItemBuff)
    bool active = false;            ///< armed: explodes at the end of the chain, no longer matches
    int dieTimeCnt = 0;             ///< turns left of a countdown piece
    bool dieTimeFresh = true;       ///< the countdown skips its first decrement
    bool itemBlock = false;         ///< locked piece
    bool itemShell = false;         ///< the piece's own shell
    engine::Node* sprite = nullptr; ///< the picture child (tag 1), null with drawing off

  private:
    MapItem() = default;
    bool initItem(int itemId, MapItemBuff buff);
    void startBlink();
    void bounce();
    void fireLine(MapGrid* from, MoveDirection d);
    void fireBuff(int power, bool wasArmed);
};
