// The ten kinds of piece. Values are the item table's ids (1-based); 1-6 are colour slots in
// level files and targets, mapped to real colours through a level's colour permutation.
#pragma once

#include <cstdint>

enum class ItemID : int32_t {
    Color1 = 1,
    Color2 = 2,
    Color3 = 3,
    Color4 = 4,
    Color5 = 5,
    Color6 = 6,
    DropOut1 = 7, ///< cannot be matched or cleared; leaves the board at an exit cell
    DropOut2 = 8,
    Trap = 9,    ///< cannot be matched; cleared when a neighbour clears; stops line effects
    Walker = 10, ///< follows the road to its exit by itself
};
