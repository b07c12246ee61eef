#include "board/BoardState.h"

#include <cmath>
#include <vector>

#include "board/MapBoard.h"

namespace BoardState {

nlohmann::ordered_json toJson(const MapBoard& b, double time, const std::vector<std::string>& windows) {
    nlohmann::ordered_json j;
    j["mapId"] = b.mapId;
    j["time"] = std::round(time * 1e6) / 1e6;
    j["targetType"] = b.targetType;
    j["targetValue"] = b.targetValue;
    j["limitType"] = b.limitType;
    j["limitValue"] = b.limitValue;
    j["score"] = b.score;
    j["stars"] = b.getStar();
    j["gold"] = b.getAwardGold();
    j["status"] = int(b.getGameStatus());
    j["isGameOver"] = b.isGameOver;
    j["bonusStep"] = b.bonusStep;
    j["needClearItem"] = std::vector<int>(b.needClearItem, b.needClearItem + 3);
    j["needClearCnt"] = std::vector<int>(b.needClearCnt, b.needClearCnt + 3);
    j["realItemId"] = std::vector<int>(b.realItemId, b.realItemId + 6);
    j["opLockCnt"] = b.opLockCnt;
    j["loopLockCnt"] = b.loopLockCnt;
    j["propsStatus"] = b.propsStatus;
    j["propsClearCnt"] = b.propsClearCnt;
    j["windows"] = windows;
    nlohmann::ordered_json cells = nlohmann::ordered_json::array();
    for (const MapGrid* g : b.grids) {
        const MapItem* piece = g->item;
        nlohmann::ordered_json c;
        c["exists"] = g->isExist;
        c["gridType"] = g->gridType;
        c["item"] = piece ? piece->itemId : 0;
        c["buff"] = piece ? piece->buff : 0;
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
