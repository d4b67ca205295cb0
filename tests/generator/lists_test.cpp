#include "description/RowTable.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

TEST(RowTables, CellsOutsideTheRowsReadEmptyAndViewsHearOfChanges)
{
    RowTable table(3);
    std::vector<RowTable::Change::Kind> seen;
    table.SetObserver([&](const RowTable::Change& c) { seen.push_back(c.kind); });
    const int row = table.InsertItem("0");
    EXPECT_TRUE(table.SetItemText(row, 2, "x"));
    EXPECT_TRUE(table.SetItemData(row, -9));
    EXPECT_FALSE(table.SetItemText(row, 3, "beyond"));
    EXPECT_FALSE(table.SetItemText(1, 0, "beyond"));
    EXPECT_EQ(table.GetItemText(row, 2), "x");
    EXPECT_EQ(table.GetItemText(row, 5), "");
    EXPECT_EQ(table.GetItemText(4, 0), "");
    EXPECT_EQ(table.GetItemData(row), -9);
    EXPECT_EQ(table.GetItemData(7), 0);
    table.DeleteAllItems();
    EXPECT_EQ(table.GetItemCount(), 0);
    const std::vector<RowTable::Change::Kind> expected = {RowTable::Change::RowInserted,
                                                          RowTable::Change::CellChanged, RowTable::Change::Reset};
    EXPECT_EQ(seen, expected);
}

}  // namespace
}  // namespace tolvane
