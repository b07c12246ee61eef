// The state of a running board as one JSON object: the level's goal and limit, score, stars,
// locks, props and every cell. The simulator's `dump` and the offscreen script's `state` write it,
// so that tools, bots and flow tests read a board the same way.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

class MapBoard;

namespace BoardState {

/// The board as JSON; `time` is the virtual time given by the caller (seconds), `windows` the
/// windows asked for so far (the window manager's record, PublicPopWin::getRequests()).
nlohmann::ordered_json toJson(const MapBoard& board, double time, const std::vector<std::string>& windows);

} // namespace BoardState
