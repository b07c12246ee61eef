// The eight neighbour directions of a board cell, numbered clockwise from the upper left.
#pragma once

enum MoveDirection : int {
    DirNone = 0,
    DirUpLeft = 1,    ///< index - 10
    DirUp = 2,        ///< index - 9
    DirUpRight = 3,   ///< index - 8
    DirRight = 4,     ///< index + 1
    DirDownRight = 5, ///< index + 10
    DirDown = 6,      ///< index + 9
    DirDownLeft = 7,  ///< index + 8
    DirLeft = 8,      ///< index - 1
};
