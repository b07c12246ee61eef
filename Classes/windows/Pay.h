// Gold spending: checks a price against the player's gold, moves gold into props in the player
// record and announces the purchase with "OrderSuccess". A refused purchase changes nothing.
#pragma once

#include "windows/PopBuyType.h"

class Pay {
  public:
    /// The store: one prop at its unit price, more at the bundle price (whatever the count).
    static bool orderByGold(PopBuyType kind, int propId, int count);
    /// The level's props bar: `count` props at `count` times the unit price.
    static bool orderPropsByGold(PopBuyType kind, int propId, int count);

    /// The same with the kind as a plain number (as the host and old callers pass it).
    static bool orderByGold(int kind, int propId, int count) {
        return orderByGold(static_cast<PopBuyType>(kind), propId, count);
    }
    static bool orderPropsByGold(int kind, int propId, int count) {
        return orderPropsByGold(static_cast<PopBuyType>(kind), propId, count);
    }

  private:
    static bool pay(int propId, int count, int cost);
};
