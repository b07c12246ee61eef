// Static description of one item kind. Owned by Sys; never changes after construction.
#pragma once

#include "data/ItemID.h"
#include "data/MapItemType.h"
#include "engine/Ref.h"

class SysItem : public engine::Ref {
  public:
    SysItem(ItemID id, MapItemType type) : id(id), type(type) {}

    ItemID id;        ///< the kind; equals its 1-based position in the item table
    MapItemType type; ///< how the board treats pieces of this kind
};
