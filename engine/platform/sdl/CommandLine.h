// The desktop program's command line: parsing, the usage text and where the assets are.
#pragma once

#include <string>

namespace engine::sdl {

struct LaunchOptions {
    bool help = false;
    bool version = false;
    std::string assetsDir;                 ///< "" = found by findAssetsDir
    std::string dataDir;                   ///< "" = the default writable folder
    int windowWidth = 0, windowHeight = 0; ///< 0 = the game's own frame
    bool fullscreen = false;
    bool mute = false;
    bool offscreen = false;
    int surfaceWidth = 640, surfaceHeight = 1136; ///< offscreen pixels
    std::string script;                           ///< "" = none, "-" = standard input
    bool hasSeed = false;
    unsigned long seed = 0;
    bool demo = false;
    bool editor = false;     ///< the level editor instead of the title
    int editorLevel = 0;     ///< with editor: the level to open, 0 = a new level
    std::string record;      ///< "" = none: write a replay of this session there
    std::string replay;      ///< "" = none: play this replay back
    unsigned long until = 0; ///< with replay: stop at this frame (0 = its end)
    bool monkey = false;     ///< random play instead of a player (soak tests)
    unsigned long monkeySeed = 0;
    double monkeySeconds = 120;       ///< of game time
    std::string monkeySave = "fresh"; ///< "fresh" or "seasoned" (levels 1-89 passed, no hearts)
    /// "" = none: repeat a simulator bot's game from this plan (merryden-sim --replay-out), with
    /// --offscreen and --record
    std::string botGame;
};

/// Exit status for a command line that cannot be understood.
constexpr int USAGE_ERROR = 2;

/// Reads argv[1..argc-1] ("--opt value" or "--opt=value"). False, with `error` saying what is
/// wrong, for an unknown option, a missing value or a value that cannot be read.
bool parseCommandLine(int argc, const char* const* argv, LaunchOptions& out, std::string& error);
std::string usageText(const std::string& program);

/// Where an installed copy keeps its assets, relative to the prefix (PREFIX/bin/merryden).
constexpr const char* kInstalledAssets = "share/merryden";

/// The assets folder: `given` if not empty, else "assets" next to the executable (`exeDir`
/// ends with '/'), else ../share/merryden from it (an installed copy), else `env`
/// ($MERRYDEN_ASSETS) if set, else `fallback` (the source tree's). Ends with '/'.
std::string findAssetsDir(const std::string& given, const std::string& exeDir, const char* env,
                          const std::string& fallback);

} // namespace engine::sdl
