// Which tip the tip window shows.
#pragma once

enum TipType : int {
    TipShuffle = 1, ///< no move is left; the callback shuffles the board
    TipBought = 2,  ///< a prop bundle was bought
    TipNoHeart = 3, ///< start was pressed with no heart; the tip says when the next one comes
};
