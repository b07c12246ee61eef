// The game's side of merryden-sim --replay-out: `merryden --offscreen --record FILE --bot-game
// PLAN` repeats one of the simulator's bot games in the real level scene, so that the recording
// shows what the bot did. It starts from a player who has reached the level, goes through the
// title, the map and the start window as a player would, has the level dealt from the game's
// seed (a `deal` line in the recording) and makes the bot's drags as real touches at the same
// moments of the board's rest. It checks on the way that the real game goes the bot's way: each
// drag taken or refused as in the simulator, the same end and score.
#pragma once

#include <string>

#include "BotReplay.h"

namespace engine::sdl {
class Platform;
}

namespace BotGame {

/// Reads a plan; false with `error` giving the path, the line and what is wrong.
bool load(const std::string& path, BotGamePlan& plan, std::string& error);

/// The player record to start from in the writable folder: every level before the plan's passed
/// with three stars, the level's new kinds already seen (no cards), and on a level with a guide
/// one star already, so that no guide holds the bot's drags back (the simulator has none).
void writeRecord(const BotGamePlan& plan);

/// Plays the plan on the launched game. 0 when the game went the bot's way to the end (its
/// window shown), else 1 with `message` saying where it went another way.
int play(engine::sdl::Platform& platform, const BotGamePlan& plan, std::string& message);

} // namespace BotGame
