// What the engine's core asks of the machine and the program it runs in: the player's default
// folder (it names the product) and whether threads exist (not in a browser build without them).
// The core keeps no product name and no platform test of its own.
#pragma once

#include <string>

namespace engine::platform {

/// The player's folder when none was set: $MERRYDEN_DATA_DIR, else $XDG_DATA_HOME/merryden, else
/// ~/.local/share/merryden, else ./merryden-data (no trailing slash guaranteed).
std::string defaultDataDir();
/// False where there are no threads: the texture cache then decodes on the game thread.
bool hasThreads();

} // namespace engine::platform
