// Fills the item and prop tables in id order.
#include "data/Sys.h"

namespace {

struct PropsRow {
    PropsID id;
    int price;
    int packCnt;
    int packPrice;
};

// A pack of five costs as much as four single pieces.
constexpr PropsRow kPropsTable[] = {
    {PropsID::BuffLine, 5000, 5, 20000},  {PropsID::BuffRange, 7500, 5, 30000},
    {PropsID::BuffColor, 8000, 5, 32000}, {PropsID::Swap, 6000, 5, 24000},
    {PropsID::Clear, 7000, 5, 28000},     {PropsID::Shuffle, 8000, 5, 32000},
};

struct ItemRow {
    ItemID id;
    MapItemType type;
};

constexpr ItemRow kItemTable[] = {
    {ItemID::Color1, MapItemType::Color},     {ItemID::Color2, MapItemType::Color},
    {ItemID::Color3, MapItemType::Color},     {ItemID::Color4, MapItemType::Color},
    {ItemID::Color5, MapItemType::Color},     {ItemID::Color6, MapItemType::Color},
    {ItemID::DropOut1, MapItemType::DropOut}, {ItemID::DropOut2, MapItemType::DropOut},
    {ItemID::Trap, MapItemType::Trap},        {ItemID::Walker, MapItemType::Walker},
};

} // namespace

Sys* Sys::getInstance() {
    // Never destroyed: pieces and windows may ask for it while the process shuts down.
    static Sys* instance = new Sys();
    return instance;
}

Sys::Sys() {
    for (const PropsRow& row : kPropsTable)
        propsList.push_back(new SysProps(row.id, row.price, row.packCnt, row.packPrice));
    for (const ItemRow& row : kItemTable)
        itemList.push_back(new SysItem(row.id, row.type));
}

Sys::~Sys() {
    for (SysProps* p : propsList)
        p->release();
    for (SysItem* i : itemList)
        i->release();
}

SysItem* Sys::getItemById(int id) const {
    if (id < 1 || id > getMaxItemId()) return nullptr;
    return itemList[static_cast<std::size_t>(id - 1)];
}

SysProps* Sys::getPropsById(int id) const {
    if (id < 1 || id > getMaxPropsId()) return nullptr;
    return propsList[static_cast<std::size_t>(id - 1)];
}
