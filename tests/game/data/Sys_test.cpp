// The built-in item and prop tables.
#include <gtest/gtest.h>

#include "data/Sys.h"

namespace {

// Ids start at 1 and run without gaps, so the highest id is also the number of kinds.
TEST(Sys, ItemTableHoldsTenKindsInFourCategories) {
    struct Row {
        int id;
        MapItemType type;
    };
    // Colours are ordinary, the two drop-outs share a category, trap and walker have their own.
    const Row rows[] = {{1, MapItemType::Color},   {2, MapItemType::Color},   {3, MapItemType::Color},
                        {4, MapItemType::Color},   {5, MapItemType::Color},   {6, MapItemType::Color},
                        {7, MapItemType::DropOut}, {8, MapItemType::DropOut}, {9, MapItemType::Trap},
                        {10, MapItemType::Walker}};
    Sys* sys = Sys::getInstance();
    // Pins the size of the table: a kind added without a row here fails at this line instead of
    // going unchecked.
    ASSERT_EQ(sys->getMaxItemId(), 10);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        SysItem* item = sys->getItemById(row.id);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(static_cast<int>(item->id), row.id);
        EXPECT_EQ(item->type, row.type);
    }
}

// A pack holds five pieces for the price of four: prop 1 costs 5000 and its pack 4 * 5000 = 20000.
TEST(Sys, PropTablePricesAPackAsFourSinglePieces) {
    struct Row {
        int id, price, packCnt, packPrice;
    };
    const Row rows[] = {{1, 5000, 5, 20000}, {2, 7500, 5, 30000}, {3, 8000, 5, 32000},
                        {4, 6000, 5, 24000}, {5, 7000, 5, 28000}, {6, 8000, 5, 32000}};
    Sys* sys = Sys::getInstance();
    ASSERT_EQ(sys->getMaxPropsId(), 6);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        SysProps* props = sys->getPropsById(row.id);
        ASSERT_NE(props, nullptr);
        EXPECT_EQ(static_cast<int>(props->id), row.id);
        EXPECT_EQ(props->price, row.price);
        EXPECT_EQ(props->packCnt, row.packCnt);
        EXPECT_EQ(props->packPrice, row.packPrice);
        // Checks the rule apart from the listed numbers, so a row changed here and in the table
        // alike must still keep it.
        EXPECT_EQ(props->packPrice, 4 * props->price);
    }
}

TEST(Sys, IdsOutsideTheTablesGiveNull) {
    Sys* sys = Sys::getInstance();
    // 0 and 11 lie just outside the valid ids 1 to 10; the lookup must give null there, not a
    // neighbouring entry.
    for (int id : {-1, 0, 11, 1000})
        EXPECT_EQ(sys->getItemById(id), nullptr) << id;
    for (int id : {-1, 0, 7})
        EXPECT_EQ(sys->getPropsById(id), nullptr) << id;
}

// Later getInstance calls must return the same object with the same entries. Filling the tables
// again would show as 20 items and 12 props, or as a different pointer for item 10.
TEST(Sys, IsOneInstanceFilledOnce) {
    Sys* first = Sys::getInstance();
    SysItem* walker = first->getItemById(10);
    EXPECT_EQ(Sys::getInstance(), first);
    EXPECT_EQ(Sys::getInstance()->getItemById(10), walker);
    EXPECT_EQ(first->itemList.size(), 10u);
    EXPECT_EQ(first->propsList.size(), 6u);
}

} // namespace
