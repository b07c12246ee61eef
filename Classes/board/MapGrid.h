// One of the board's 81 cells: what the level put there (kind, covers, links), which piece
// belongs to it, and the bookkeeping of the current clearing pass. The predicates that every
// rule asks (can this piece be swapped, does this cell stop a fall) are inline: the match scan
// and the move search call them thousands of times per second.
#pragma once

#include <functional>
#include <string>

#include "board/MapItem.h"
#include "board/MoveDirection.h"
#include "data/DesignSize.h"
#include "data/ItemID.h"
#include "data/MapItemType.h"
#include "data/SysMapGrid.h"
#include "engine/Sprite.h"

class MapBoard;

class MapGrid : public engine::Sprite {
  public:
    static constexpr int kNoCell = 127;
    static constexpr float kSize = 70.0f;
    static constexpr float kHalf = 35.0f;
    /// Cell kinds.
    static constexpr int kNormal = SysMapGrid::kGridNormal, kRoad = SysMapGrid::kGridRoad,
                         kRoadEntry = SysMapGrid::kGridRoadEntry, kRoadExit = SysMapGrid::kGridRoadExit,
                         kVolcano = SysMapGrid::kGridVolcano;

    /// A cell with the initial values (a hole until the set-up fills it in); auto-released.
    static MapGrid* create(MapBoard* board, int index);

    /// The centre of cell `index` in the board's layers.
    static engine::Vec2 positionOf(int index) {
        return engine::Vec2(float(index % 9) * kSize + kHalf,
                            kDesignHeight - float(index / 9) * kSize - kHalf);
    }
    engine::Vec2 getCellPosition() const { return positionOf(index); }

    // --- neighbours (null outside the 9 x 9 grid; holes are returned) --------------------------
    MapGrid* up() const;
    MapGrid* down() const;
    MapGrid* left() const;
    MapGrid* right() const;
    MapGrid* upleft() const;
    MapGrid* upright() const;
    MapGrid* downleft() const;
    MapGrid* downright() const;
    MapGrid* getGridByDir(int d) const;

    // --- predicates --------------------------------------------------------------------------
    bool isSpecialKind() const {
        return gridType == kRoadEntry || gridType == kRoadExit || gridType == kVolcano;
    }
    /// Empty and free: exists, nothing belongs to it, no block, spider or pitch, not a volcano.
    bool enableWalkerPass() const {
        return isExist && !occupied && !item && blockCnt == 0 && !spider && !pitch && gridType != kVolcano;
    }
    /// A falling piece may enter.
    bool enablePass() const { return enableWalkerPass() && gridType != kRoadEntry && gridType != kRoadExit; }
    /// The piece can be swapped.
    bool enableMove() const { return holdsFreePiece() && freePieceMoves(); }
    /// Nothing passes this cell from above.
    bool isWall() const {
        return !isExist || blockCnt > 0 || (cobweb && item) || spider || pitch || isSpecialKind() ||
               (item && (item->type == int(MapItemType::Walker) || item->itemBlock));
    }
    /// The piece takes part in matching.
    bool enableMatchClear() const { return holdsFreePiece() && freePieceMatches(); }
    /// Whether `piece` would take part in matching in this cell (the piece of another cell, for
    /// the swap preview); the same test as enableMatchClear for the cell's own piece.
    bool enableMatchClearOf(const MapItem* piece) const {
        return piece && isExist && blockCnt == 0 && !spider && !pitch && !isSpecialKind() &&
               !piece->itemBlock && !piece->active && piece->isColourKind() && piece->buff != BuffColorBomb;
    }
    // The two parts of enableMove and enableMatchClear, for scans that classify every cell at once.
    /// The cell holds a piece that neither the cell nor the piece's lock holds in place.
    bool holdsFreePiece() const {
        return item && isExist && blockCnt == 0 && !spider && !pitch && !isSpecialKind() && !item->itemBlock;
    }
    /// With holdsFreePiece(): the piece is at rest, free of cobweb and not a walker.
    bool freePieceMoves() const { return occupied && !cobweb && item->type != int(MapItemType::Walker); }
    /// With holdsFreePiece(): a colour piece, not armed and not a colour bomb.
    bool freePieceMatches() const {
        return !item->active && item->isColourKind() && item->buff != BuffColorBomb;
    }
    /// Pitch may spread onto this cell.
    bool enablePitchCover() const {
        return isExist && gridType == kNormal && blockCnt == 0 && shellCnt == 0 && !pitch && item &&
               item->type == int(MapItemType::Color) && !item->itemBlock && !item->itemShell;
    }
    /// A spider may move onto this cell.
    bool enableSpiderMove() const {
        return isExist && (gridType == kNormal || gridType == kRoad) && blockCnt == 0 && !spider && !pitch &&
               item && item->type == int(MapItemType::Color);
    }
    /// A piece will arrive here from outside the column (fill entry or a live portal).
    bool willEnterItem() const;
    bool enableShuffle() const { return enableMove() && item->type == int(MapItemType::Color); }
    /// Nothing can fall into this column from above.
    bool checkUpForFall() const;

    // --- rules -------------------------------------------------------------------------------
    /// A clear request: peels the top cover, else removes the piece. True when something went.
    bool clear(int combo);
    bool doclear(int combo) { return clear(combo); }
    /// Adds to the board's score and to this cell's popup sum, and tells the level scene.
    void addScore(unsigned points);
    bool subShellCnt();
    bool subBlockCnt();
    void removePitch();
    void removeCobweb();
    void removeSpider();
    void addPitch();
    void addCobweb();
    void moveSpider();
    /// A new random piece entering from the side opposite to `dir` (DirNone: placed at once).
    void fill(MoveDirection dir);
    /// Places a piece at once; false when the cell is occupied or the kind is unknown.
    bool addItem(int itemId, MapItemBuff buff);
    /// Removes the cell's piece without effects.
    void removeItem();
    /// The set-up's random piece that completes no line of three with its neighbours.
    void initFill();

    // --- drawing (never read back by the rules) -------------------------------------------------
    void renderGrid();
    void renderBorder();
    void renderBorderLine(MoveDirection d);
    void renderBorderCorner(MoveDirection d);
    /// The clearing animation; `callback` (may be empty) runs 0.2 s after the start.
    void playClearEffect(const std::function<void()>& callback);
    void playEffectOnce(const std::string& name);
    void setSelected(bool selected);
    void highlight(int n);
    engine::Node* createNumSprite(int n);
    void showScore(int points);
    /// Road, portal and exit pictures made at set-up.
    void renderRoad();
    void showPortalEntrance();
    void showPortalExit();
    void showExitSign();

    MapBoard* getBoard() const { return board; }

    int index = 0;
    int gridType = 0;
    bool isExist = false;
    bool fillEntry = false;
    bool itemExit = false;
    int shellCnt = 0;
    int blockCnt = 0;
    int transTarget = kNoCell; ///< the portal's destination, 127 none
    bool cobweb = false;
    bool spider = false;
    bool pitch = false;
    int roadDir = 0;           ///< road cells and entries: direction of the next road cell
    int transSource = kNoCell; ///< the cell whose portal leads here, 127 none
    MapBoard* board = nullptr; ///< not owned
    MapItem* item = nullptr;   ///< the piece that has arrived here (not owned: the piece layer owns it)
    bool occupied = false;     ///< a piece belongs here, arrived or still moving in
    int clearGroup = 0;
    int clearShape = 0;
    int createBuff = 0;
    unsigned scoreSum = 0;
    bool spiderMoved = false;
    bool blockHit = false;
    int lastFillItemId = 1024;

    // What the level file put on the cell, kept for the random fill of the set-up.
    bool predefined = false;
    int startBuff = 0;
    bool startBlock = false;
    bool startShell = false;

    // Decoration pictures (drawing only).
    engine::Node* blockSprite = nullptr;
    engine::Node* shellSprite = nullptr;
    engine::Node* cobwebSprite = nullptr;
    engine::Node* spiderSprite = nullptr;
    engine::Node* selectSprite = nullptr;
    engine::Node* pitchSprite = nullptr;
    engine::Node* volcanoSprite = nullptr;

  private:
    MapGrid() = default;
    bool initGrid(MapBoard* board, int index);
    /// One-hit damage to an edge neighbour from a match next to it.
    void hitByNeighbour();
    bool completesLineIfLeft(MoveDirection d) const;
    void replaceCover(engine::Node*& slot, engine::Node* picture, engine::Node* parent);
};

/// Free helpers of the fall rules.
inline bool enablePassGrid(const MapGrid* g) {
    return g && g->enablePass();
}
inline bool gridIsWall(const MapGrid* g) {
    return !g || g->isWall();
}
inline bool isGridExist(const MapGrid* g) {
    return g && g->isExist;
}
