/*
 * Fills an item list to its capacity and checks that appending, replacing and reading outside its
 * bounds fail quietly.
 */
#include "values/item_list.h"

#include <gtest/gtest.h>

namespace zorv {
namespace {

TEST(ItemList, LimitsAndIndexes)
{
    ItemList list;
    EXPECT_EQ(list.last(), -1);
    EXPECT_FALSE(list.replace(0, "x"));
    // Indexes start at 0, so a last() of 9999 after this loop means 10000 items.
    for (int i = 0; i < ItemList::capacity; ++i)
        ASSERT_TRUE(list.append(std::to_string(i)));
    EXPECT_FALSE(list.append("one too many"));
    EXPECT_EQ(list.last(), 9999);
    EXPECT_TRUE(list.replace(9999, "last"));
    EXPECT_EQ(list.get(9999).view(), "last");
    EXPECT_TRUE(list.get(-1).empty());
    EXPECT_TRUE(list.get(10000).empty());
    list.clear();
    EXPECT_EQ(list.last(), -1);
}

} // namespace
} // namespace zorv
