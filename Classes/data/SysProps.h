// Static description of one prop: its gold prices and store pack size. Owned by Sys.
#pragma once

#include <cstdint>

#include "data/PropsID.h"
#include "engine/Ref.h"

class SysProps : public engine::Ref {
  public:
    SysProps(PropsID id, int price, int packCnt, int packPrice)
        : id(id), price(price), packCnt(packCnt), packPrice(packPrice) {}

    PropsID id;        ///< the prop; equals its 1-based position in the prop table
    int32_t price;     ///< gold for one piece
    int32_t packCnt;   ///< pieces in the store's pack
    int32_t packPrice; ///< gold for the whole pack (four single prices)
};
