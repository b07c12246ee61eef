// The game's own commands for offscreen input scripts (`merryden --offscreen --script FILE`), so
// that flows are written without pixel positions:
//   tapcell N          taps the centre of cell N (0-80) of the running level's board
//   dragcell N DIR     drags from cell N one cell up, down, left or right
//   state FILE         writes the running scene, its open windows (top first), the player record,
//                      the sound switches and, in a level, the board as JSON
#pragma once

#include <nlohmann/json.hpp>
#include <vector>

#include "engine/Types.h"

namespace ScriptCommands {

/// Registers the commands with the engine's script command registry.
void registerAll();
/// What `state` writes, for the running scene.
nlohmann::ordered_json stateJson();
/// The centres of the running board's cells on screen (design points), with the distance from
/// one cell to the next; empty outside a level.
std::vector<engine::Vec2> boardCellCentres(float& cellStep);

} // namespace ScriptCommands
