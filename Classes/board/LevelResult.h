// What one played level came to, as the board reports it at its end: the level scene applies it
// to the player record in one call (UserData::applyLevelResult, which saves once) and hands the
// same value to the victory window and to the world map.
#pragma once

#include <ostream>

struct LevelResult {
    int level = 0; ///< the level played, 1-based
    int score = 0; ///< the final score
    int stars = 0; ///< 0-3 stars the score earned
    int gold = 0;  ///< the gold award of a won level (0 when lost)
    bool won = false;

    friend bool operator==(const LevelResult&, const LevelResult&) = default;
    friend std::ostream& operator<<(std::ostream& out, const LevelResult& r) {
        return out << "level " << r.level << (r.won ? " won" : " lost") << ", score " << r.score << ", "
                   << r.stars << " stars, " << r.gold << " gold";
    }
};
