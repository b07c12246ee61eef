/*
 * Keeps script commands by name in a map built on first use, where registering again replaces a
 * command, an empty function removes it, and a found pointer lasts until its name is removed.
 */
#include "engine/ScriptCommands.h"

#include <map>

namespace engine {

namespace {
std::map<std::string, ScriptCommand>& registry() {
    static std::map<std::string, ScriptCommand> commands;
    return commands;
}
} // namespace

void registerScriptCommand(const std::string& name, ScriptCommand::Run run) {
    if (run)
        registry()[name] = ScriptCommand{std::move(run)};
    else
        registry().erase(name);
}

const ScriptCommand* findScriptCommand(const std::string& name) {
    auto it = registry().find(name);
    return it == registry().end() ? nullptr : &it->second;
}

} // namespace engine
