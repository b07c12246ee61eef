// The category of an item kind: decides how the board treats pieces of that kind.
#pragma once

#include <cstdint>

enum class MapItemType : int32_t {
    Color = 0,   ///< can be swapped, matched, shuffled and given special powers
    DropOut = 1, ///< never cleared; removed only by leaving through an exit cell
    Trap = 2,    ///< can be cleared; a clearing line stops after clearing it
    Walker = 3,  ///< cannot be cleared or swapped; moves by itself along the road
};
