// The six props (boosters), 1-based as in the prop table.
#pragma once

#include <cstdint>

enum class PropsID : int32_t {
    BuffLine = 1,  ///< up to two random ordinary pieces become line pieces
    BuffRange = 2, ///< one random piece becomes a range bomb, another a line piece
    BuffColor = 3, ///< one random piece becomes a colour bomb
    Swap = 4,      ///< swap any two movable pieces without costing a move
    Clear = 5,     ///< clear around the next touched cell (1, 5, then 9 cells; 3 uses per level)
    Shuffle = 6,   ///< rearrange the movable ordinary pieces
};
