/*
 * Both order functions turn a prop into a total cost and hand it to pay(), the one place that
 * takes gold and gives props.
 */
#include "windows/Pay.h"

#include "app/GameEvent.h"
#include "app/JniUtil.h"
#include "data/Sys.h"
#include "data/SysProps.h"
#include "engine/Log.h"
#include "player/UserData.h"

bool Pay::orderByGold(PopBuyType kind, int propId, int count) {
    engine::logDebug("orderByGoldCnt:%d", count);
    if (kind != PopBuyProps) return false;
    SysProps* props = Sys::getInstance()->getPropsById(propId);
    if (!props) return false;
    int cost = count <= 1 ? props->price : props->packPrice;
    engine::logDebug("costGold:%d", cost);
    return pay(propId, count, cost);
}

bool Pay::orderPropsByGold(PopBuyType kind, int propId, int count) {
    if (kind != PopBuyProps) return false;
    SysProps* props = Sys::getInstance()->getPropsById(propId);
    if (!props) return false;
    return pay(propId, count, count * props->price);
}

bool Pay::pay(int propId, int count, int cost) {
    UserData* user = UserData::getInstance();
    // All tests come before the first change, so a refusal leaves both gold and props as they
    // were. Gold equal to the cost is enough.
    if (count < 1 || cost < 0 || user->getGold() < cost) return false;
    user->subGold(cost);
    user->addProps(propId, count);
    // Sent after gold and props have changed, so that listeners read the new amounts.
    GameEvent::dispatch(GameEventName::OrderSuccess);
    JniUtil::stat(StatPropsBought, PopBuyProps, propId, count);
    return true;
}
