/*
 * Turns a running board into one JSON object without changing it: level data and counters first,
 * then one entry per cell. The ordered JSON type keeps the keys in the order written here, so two
 * dumps can be compared as text.
 */
#include "board/BoardState.h"

#include <cmath>
#include <vector>

#include "board/MapBoard.h"

namespace BoardState {

nlohmann::ordered_json toJson(const MapBoard& b, double time, const std::vector<std::string>& windows) {
    nlohmann::ordered_json j;
    j["mapId"] = b.getMapId();
    // Rounds to microseconds, so 1.23456789 becomes 1.234568 and tiny floating-point differences
    // disappear.
    j["time"] = std::round(time * 1e6) / 1e6;
    j["targetType"] = b.getTargetType();
    j["targetValue"] = b.getTargetValue();
    j["limitType"] = b.getLimitType();
    j["limitValue"] = b.getLimitValue();
    j["score"] = b.getScore();
    j["stars"] = b.getStar();
    j["gold"] = b.getAwardGold();
    j["status"] = int(b.getGameStatus());
    j["isGameOver"] = b.isGameOver();
    j["bonusStep"] = b.getBonusStep();
    j["needClearItem"] = std::vector<int>(b.getNeedClearItem(), b.getNeedClearItem() + 3);
    j["needClearCnt"] = std::vector<int>(b.getNeedClearCnt(), b.getNeedClearCnt() + 3);
    // Entry i holds the kind the level uses for slot i + 1.
    std::vector<int> kinds;
    for (int slot = 1; slot <= 6; ++slot)
        kinds.push_back(b.getRealItemId(slot));
    j["realItemId"] = kinds;
    j["opLockCnt"] = b.getOpLockCnt();
    j["loopLockCnt"] = b.getLoopLockCnt();
    j["propsStatus"] = b.getPropsStatus();
    j["propsClearCnt"] = b.getPropsClearCnt();
    j["windows"] = windows;
    nlohmann::ordered_json cells = nlohmann::ordered_json::array();
    // Cells that do not exist are written too, so an entry's place in the array matches its cell
    // index.
    for (const MapGrid* g : b.getGrids()) {
        const MapItem* piece = g->item;
        nlohmann::ordered_json c;
        c["exists"] = g->isExist;
        c["gridType"] = g->gridType;
        c["item"] = piece ? piece->itemId : 0;
        c["buff"] = piece ? piece->buff : 0;
        // Without a piece this is false, in line with the zeros above.
        c["active"] = piece && piece->active;
        c["itemBlock"] = piece && piece->itemBlock;
        c["itemShell"] = piece && piece->itemShell;
        c["dieTimeCnt"] = piece ? piece->dieTimeCnt : 0;
        c["shellCnt"] = g->shellCnt;
        c["blockCnt"] = g->blockCnt;
        c["cobweb"] = g->cobweb;
        c["spider"] = g->spider;
        c["pitch"] = g->pitch;
        cells.push_back(c);
    }
    j["cells"] = cells;
    return j;
}

} // namespace BoardState
