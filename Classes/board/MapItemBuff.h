// The special power of a piece. 1-6 are the bombs; 7-12 never combine when two pieces are
// swapped; 15 is never kept (it turns the piece into a trap). Other values mean nothing.
#pragma once

enum MapItemBuff : int {
    BuffNone = 0,
    BuffLineRow = 1,      ///< clears its row
    BuffLineColumn = 2,   ///< clears its column
    BuffBigRange = 3,     ///< clears 5 x 5, then explodes once more
    BuffRange = 4,        ///< clears 3 x 3, then explodes once more
    BuffColorBomb = 5,    ///< clears every piece of its kind
    BuffCrossLine = 6,    ///< clears three rows and three columns
    BuffAddLimit5 = 7,    ///< adds 5 moves or seconds
    BuffAddLimit10 = 8,   ///< adds 10 moves or seconds
    BuffDieTime5 = 9,     ///< countdown piece starting at 5
    BuffDieTime9 = 10,    ///< countdown piece starting at 9
    BuffRandomBuff = 11,  ///< leaves a piece with a random line or range power
    BuffRandomColor = 12, ///< changes its kind after every clearing move
    BuffToTrap = 15,      ///< turns the piece into a trap
};

/// True for a value a piece can carry (0-12 and 15).
inline bool isKnownBuff(int buff) {
    return (buff >= 0 && buff <= 12) || buff == BuffToTrap;
}
