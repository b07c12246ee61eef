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
