// The game's own commands for offscreen input scripts (`merryden --offscreen --script FILE`), so
// that flows are written without pixel positions:
//   tapcell N          taps the centre of cell N (0-80) of the running level's board
//   dragcell N DIR     drags from cell N one cell up, down, left or right
//   state FILE         writes the running scene, its open windows (top first), the player record,
//                      the sound switches and, in a level, the board as JSON
#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "engine/Types.h"

namespace ScriptCommands {

/// Registers the commands with the engine's script command registry.
void registerAll();
/// What `state` writes, for the running scene.
nlohmann::ordered_json stateJson();
/// What a replay hashes of the game's state (the desktop and the browser must agree): the
/// screen, its windows, the board (with its score and limit), the player record and the sound
/// switches, each as the text of its part of stateJson.
std::vector<std::pair<std::string, std::string>> replayStateParts();
/// The player's files a replay starts from, in the writable folder.
const std::vector<std::string>& replayPlayerFiles();
/// Those files as they are in `folder` (the ones that exist), by name, byte for byte.
std::map<std::string, std::string> readReplayPlayerFiles(const std::string& folder);
/// Puts a recording's player files into `folder`: each one it holds byte for byte, the others
/// removed, so the replay starts from exactly the recorded record.
void writeReplayPlayerFiles(const std::string& folder, const std::map<std::string, std::string>& files);
/// The centres of the running board's cells on screen (design points), with the distance from
/// one cell to the next; empty outside a level.
std::vector<engine::Vec2> boardCellCentres(float& cellStep);

} // namespace ScriptCommands
