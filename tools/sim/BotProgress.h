// How far a game has come, as the search bot weighs it: what is left of the goal, the special
// pieces waiting on the board, the obstacles still in the way, the score and the limit. The
// search bot measures the board before a swap and after the swap's cascade has played out on a
// copy of the game, and takes the swap whose outcome is worth most.
#pragma once

class MapBoard;

struct BoardProgress {
    bool done = false;   ///< the goal is reached
    bool failed = false; ///< the level is lost
    double goalLeft = 0; ///< what is left of the goal, in units of about one piece or shell
    int specials = 0;    ///< special pieces on the board: colour bomb 3, range 2, line 1
    int obstacles = 0;   ///< block layers, cobwebs, pitch, spiders, locks and piece shells
    unsigned score = 0;
    int limitLeft = 0; ///< moves or seconds
};

/// The progress of the game on `board` now.
BoardProgress measureProgress(const MapBoard* board);

/// What a swap that led from `before` to `after` is worth: a win above everything (the more of
/// the limit left, the better), a loss below everything, else the goal's progress first, with
/// special pieces made, obstacles cleared, extra moves and points after it.
double progressValue(const BoardProgress& before, const BoardProgress& after);
