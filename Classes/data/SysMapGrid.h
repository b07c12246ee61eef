// One decoded cell word of a level file: what the level puts in a board cell at the start.
// create() is a pure bit split; sanitize() turns values no level may hold into harmless ones,
// since level files are untrusted input.
#pragma once

#include <cstdint>
#include <string>

#include "board/MapItemBuff.h"
#include "engine/Ref.h"

/// The fields of a cell word, with their place in the word: the one list that decode, encode and
/// copies use.
struct SysMapGridFields {
    bool isExist = false;   ///< part of the board; false is a hole
    int gridType = 0;       ///< kGridNormal ... kGridVolcano
    bool fillEntry = false; ///< new pieces enter here from above
    bool itemExit = false;  ///< drop-out pieces leave through the bottom of this cell
    int shellCnt = 0;       ///< shell layers under the piece, 0-3
    int linkValue = 0;      ///< road direction (road, road entry) or portal target index (127 none)
    int itemId = 0;         ///< starting piece: 0 random, 1-6 colour slot, 7-10 kind, 15 empty
    int itemBuff = 0;       ///< special power of the starting piece
    int blockCnt = 0;       ///< block layers, 0-7
    bool cobweb = false;
    bool spider = false;
    bool pitch = false;
    bool itemBlock = false; ///< the starting piece is locked
    bool itemShell = false; ///< the starting piece has a shell of its own

    /// Calls visit(member, first bit, width) for every field, least significant first.
    template <class Visit> static void forEachField(Visit&& visit) {
        using F = SysMapGridFields;
        visit(&F::isExist, 0, 1);
        visit(&F::gridType, 1, 3);
        visit(&F::fillEntry, 4, 1);
        visit(&F::itemExit, 5, 1);
        visit(&F::shellCnt, 6, 2);
        visit(&F::linkValue, 8, 7);
        visit(&F::itemId, 15, 4);
        visit(&F::itemBuff, 19, 5);
        visit(&F::blockCnt, 24, 3);
        visit(&F::cobweb, 27, 1);
        visit(&F::spider, 28, 1);
        visit(&F::pitch, 29, 1);
        visit(&F::itemBlock, 30, 1);
        visit(&F::itemShell, 31, 1);
    }
};

class SysMapGrid : public engine::Ref, public SysMapGridFields {
  public:
    /// Cell kinds (gridType).
    static constexpr int kGridNormal = 0;
    static constexpr int kGridRoad = 1;
    static constexpr int kGridRoadEntry = 2;
    static constexpr int kGridRoadExit = 3;
    static constexpr int kGridVolcano = 4;
    /// linkValue of a cell without a portal.
    static constexpr int kNoLink = 127;
    /// itemId of a cell that starts empty; 0 means a random colour.
    static constexpr int kItemEmpty = 15;
    static constexpr int kItemRandom = 0;

    /// Splits a cell word into its fields (auto-released).
    static SysMapGrid* create(unsigned word);
    /// The same split into a caller-owned value, for tools and tests that need no references.
    void decode(unsigned word);
    /// The cell word these fields make (fields are masked to their widths).
    unsigned encode() const;

    /// Replaces what no level may hold: a portal target outside 0-80 becomes no portal, a road
    /// direction outside 0-8 becomes none, item kinds 11-14 become an empty start, powers with no
    /// meaning become none, an unknown cell kind makes the cell a hole. Returns what was
    /// replaced ("" when the word was sound); `index` only names the cell in that text.
    std::string sanitize(int index);

    /// True for a power a piece can carry: 0-12 and 15 (ToTrap).
    static bool isKnownBuff(int buff) { return ::isKnownBuff(buff); }
    /// True for a cell whose linkValue is a road direction rather than a portal target.
    bool isRoadLinked() const { return gridType == kGridRoad || gridType == kGridRoadEntry; }

    SysMapGrid() = default;
    /// Copies the decoded fields; the copy has its own reference count.
    SysMapGrid(const SysMapGrid& other) : engine::Ref(), SysMapGridFields(other) {}
    SysMapGrid& operator=(const SysMapGrid& other) {
        SysMapGridFields::operator=(other);
        return *this;
    }
};
