// Where a level stands, and what limits it.
#pragma once

enum GameStatus : int {
    GameStatusPlaying = 0,
    GameStatusFailed = 1, ///< the limit is used up and the goal missed
    GameStatusDone = 2,   ///< the goal is reached
};

enum MapLimit : int {
    MapLimitMove = 1, ///< a number of moves
    MapLimitTime = 2, ///< a number of seconds
};

/// A level's goal (its targetType).
enum MapTarget : int {
    MapTargetScore = 1,   ///< reach a score
    MapTargetShell = 2,   ///< break every shell
    MapTargetClear = 3,   ///< clear given numbers of given pieces
    MapTargetDropOut = 4, ///< bring drop-out pieces out of the board
    MapTargetWalker = 5,  ///< lead walkers home
};

/// The prop waiting for a cell (the board's propsStatus).
enum PropsStatus : int {
    PropsStatusNone = 0,
    PropsStatusSwap = 1,
    PropsStatusClear = 2,
};

/// What two special pieces swapped together do (MapBoard::getBuffPair).
enum PairEffect : int {
    PairNone = 0,
    PairClearBoth = 1,      ///< never produced; would clear both cells
    PairPlainColorBomb = 2, ///< the bomb takes the plain piece's colour and clears
    PairLineColorBomb = 3,  ///< every piece of the line's colour becomes a line piece and goes off
    PairRangeColorBomb = 4, ///< every piece of the range bomb's colour becomes a range bomb
    PairLineLine = 5,       ///< a row and a column through the swap
    PairRangeRange = 6,     ///< two big range bombs
    PairLineRange = 7,      ///< a cross of lines three wide
    PairColorBombs = 8,     ///< the whole board
};
