// A scene as the origin or target of a change; the scene's tag has the same number.
#pragma once

enum WinOriginType {
    WOT_MAIN = 1,  ///< the world map
    WOT_BOARD = 2, ///< a level
};
