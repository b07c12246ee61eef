// The design screen: every position and layout of the game is in points of a portrait screen
// this size, y up. The view scales it to the window and crops what overflows (GameApp).
#pragma once

inline constexpr float kDesignWidth = 640;   ///< points
inline constexpr float kDesignHeight = 1136; ///< points
