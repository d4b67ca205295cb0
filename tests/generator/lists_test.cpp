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

#include "description/DescriptionLists.h"

namespace tolvane {
namespace {

// The window's Returned Recordset list: the columns, then the description's remarks.
TEST(DescriptionRemarkRows, TheReasonAndTableParametersFollowTheColumns)
{
    ProcedureDescription d;
    d.procedure = {"Website", "InsertCustomerOrders"};
    d.parameters = {{"@RETURN_VALUE", Direction::ReturnValue, "int", ListedSize::Of(4), odbc::kInteger},
                    {"@Orders", Direction::Input, "OrderList", ListedSize::Of(0), odbc::kSsTable}};
    ResultListWithRemarks shown(d);
    ResultColumnList columns(d);
    EXPECT_EQ(shown.GetItemCount(), 1);
    EXPECT_EQ(shown.GetItemText(0, 0), "");
    EXPECT_EQ(shown.GetItemText(0, 1), "parameter @Orders is a table-valued parameter (OrderList), which ADO cannot pass");

    d.resultSetNote = {true, "The metadata could not be determined because ... uses a temp table."};
    EXPECT_EQ(shown.GetItemCount(), 2);
    EXPECT_EQ(shown.GetItemText(1, 1), "result columns could not be determined: The metadata could not be determined "
                                       "because ... uses a temp table.; declare them under \"resultColumns\" in the "
                                       "project file");
    EXPECT_EQ(shown.GetItemText(2, 1), "");
    EXPECT_EQ(columns.GetItemCount(), 0);  // what the generator reads has no such rows

    d.resultColumns = {{"Total", "Currency", ListedSize::Of(8)}};
    EXPECT_EQ(shown.GetItemText(0, 1), "Total");
    EXPECT_EQ(shown.GetItemText(0, 0), "0");
    EXPECT_EQ(shown.GetItemCount(), 3);

    // A failed description has no remarks.
    d.error = "sp_sproc_columns failed";
    EXPECT_EQ(shown.GetItemCount(), 1);
}

}  // namespace
}  // namespace tolvane
