// What the confirm window asks (its kind; the window manager records it by number).
#pragma once

enum ConfirmKind : int {
    ConfirmPlayAgain = 1, ///< play the level again: yes opens its start window
    ConfirmQuitLevel = 2, ///< leave the level: yes returns to the world map
    ConfirmQuitGame = 3,  ///< quit the game: the answer goes to the quit question's caller
};
