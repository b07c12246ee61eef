// What a level holds that a player has to learn: its kinds of obstacle, special piece and goal,
// read from the level record (so a retuned level file is read as it is now), and the goal said
// in words with its count ("Break all 25 shells"). The level scene shows a card for a kind on
// the first level that holds it; the help window has a page for every kind the player has met.
#pragma once

#include <string>
#include <vector>

class SysMap;

enum class LevelKind : int {
    Shells,
    Collect,
    Seconds,
    Blocks,
    Locked,
    Cobweb,
    Acorn,
    HoneyPot,
    Portal,
    Trap,
    Pitch,
    Volcano,
    Spider,
    Walker,
    Countdown,
    ColourChanger,
    ExtraMoves,
    Mystery,
    OwnShell,
};

namespace LevelKinds {

/// Every kind, in the order the help window shows them.
const std::vector<LevelKind>& all();
/// The name the player record keeps for a kind ("shells", "honeypot", ...).
const char* key(LevelKind kind);
/// The kinds a level holds: in its cells, the powers of its pieces (placed or drawn), its goal
/// and its limit. Plain score goals with moves hold none.
std::vector<LevelKind> in(const SysMap& map);
/// The kinds of `map` that no level below it holds (levels 1 .. map's id - 1, read through the
/// search paths; a level that cannot be read holds nothing).
std::vector<LevelKind> newIn(const SysMap& map);
/// The kinds held by levels 1 .. last.
std::vector<LevelKind> upTo(int last);

/// A piece's name, singular or plural, by its real kind (1 heart ... 10 chick).
std::string pieceName(int itemId, int count);
/// The goal in words with its count: "Score 49000 points", "Break all 25 shells",
/// "Collect 18 hearts and 18 flowers", "Bring 4 acorns down and out", "Lead 2 chicks home".
std::string goalText(const SysMap& map);

} // namespace LevelKinds
