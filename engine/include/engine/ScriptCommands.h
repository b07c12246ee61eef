// Commands that the game adds to input scripts (`--script`): the platform's script player knows
// taps, drags, waits and screenshots; the game registers commands that need to know its screens
// (a cell of the running board, the state of the running scene). The registry holds plain
// functions; it lives in the engine so that game code registers them without seeing the platform.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/Types.h"

namespace engine {

/// What a script command may do to the running program. The platform's script player implements
/// it with real input through its event queue and virtual time.
class ScriptDriver {
  public:
    virtual ~ScriptDriver() = default;
    /// Press and release at a design point. False when the program should end.
    virtual bool tap(const Vec2& designPoint) = 0;
    /// Press at `from`, move to `to` over `seconds`, release. False when the program should end.
    virtual bool drag(const Vec2& from, const Vec2& to, double seconds) = 0;
    /// Run frames for `seconds` of virtual time. False when the program should end.
    virtual bool advance(double seconds) = 0;
};

struct ScriptCommand {
    /// Arguments after the command's name -> "" when it ran, else what is wrong with the line
    /// (the player reports it with the script's name and line and stops with status 2).
    using Run = std::function<std::string(const std::vector<std::string>& args, ScriptDriver& driver)>;
    Run run;
};

/// Adds (or replaces) a command by name; a null function removes it.
void registerScriptCommand(const std::string& name, ScriptCommand::Run run);
/// The command of that name, or null.
const ScriptCommand* findScriptCommand(const std::string& name);

} // namespace engine
