#include "description/DescriptionLists.h"

#include <gtest/gtest.h>

#include <vector>

namespace tolvane {
namespace {

TEST(DescriptionListViews, CellsOutsideTheRowsReadEmptyAndViewsHearOfChanges)
{
    ProcedureDescription d;
    d.parameters = {{"@RETURN_VALUE", Direction::ReturnValue, "int", ListedSize::Of(4), odbc::kInteger},
                    {"@Name", Direction::ParamOutput, "nvarchar", ListedSize::OfText("abc"), odbc::kWVarChar}};
    ParameterList parameters(d);
    int changes = 0;
    parameters.SetObserver([&] { ++changes; });
    EXPECT_EQ(parameters.GetItemCount(), 2);
    const std::vector<std::string> row1 = {"1", "@Name", "PARAM_OUTPUT", "nvarchar", "abc"};
    for (int column = 0; column < 5; ++column)
        EXPECT_EQ(parameters.GetItemText(1, column), row1[static_cast<std::size_t>(column)]) << column;
    EXPECT_EQ(parameters.GetItemText(1, 5), "");
    EXPECT_EQ(parameters.GetItemText(2, 0), "");
    EXPECT_EQ(parameters.GetItemText(-1, 1), "");
    EXPECT_EQ(parameters.GetItemData(1), odbc::kWVarChar);
    EXPECT_EQ(parameters.GetItemData(7), 0);

    d.parameters.clear();
    parameters.Changed();
    EXPECT_EQ(parameters.GetItemCount(), 0);
    EXPECT_EQ(changes, 1);
}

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

// Every set is shown, each column with its set's number; the remarks follow.
TEST(DescriptionRemarkRows, EveryResultSetIsShownWithItsNumber)
{
    ProcedureDescription d;
    d.resultColumns = {{"OrderId", "Integer", ListedSize::Of(4)}, {"Total", "Currency", ListedSize::Of(8)}};
    d.furtherResultSets = {{{"Line", "Integer", ListedSize::Of(4)}}, {{"", "VarWChar", ListedSize::Of(40)}, {"Note", "VarWChar", ListedSize::Of(10)}}};
    d.parameters = {{"@RETURN_VALUE", Direction::ReturnValue, "int", ListedSize::Of(4), odbc::kInteger}, {"@Orders", Direction::Input, "OrderList", ListedSize::Of(0), odbc::kSsTable}};
    ResultListWithRemarks shown(d);
    const struct {
        int row;
        const char* number;
        const char* name;
        const char* type;
    } rows[] = {
        {0, "1:0", "OrderId", "Integer"}, {1, "1:1", "Total", "Currency"}, {2, "2:0", "Line", "Integer"},
        {3, "3:0", "", "VarWChar"},       {4, "3:1", "Note", "VarWChar"},
        {5, "", "parameter @Orders is a table-valued parameter (OrderList), which ADO cannot pass", ""},
        {6, "", "", ""},
    };
    EXPECT_EQ(shown.GetItemCount(), 6);
    for (const auto& r : rows) {
        EXPECT_EQ(shown.GetItemText(r.row, 0), r.number) << r.row;
        EXPECT_EQ(shown.GetItemText(r.row, ResultCell::Name), r.name) << r.row;
        EXPECT_EQ(shown.GetItemText(r.row, ResultCell::Type), r.type) << r.row;
    }
    EXPECT_EQ(shown.GetItemText(4, ResultCell::Size), "10");
    EXPECT_EQ(ResultSetCounts(d), "3 result sets: 2, 1 and 2 columns");
    d.furtherResultSets.pop_back();
    EXPECT_EQ(ResultSetCounts(d), "2 result sets: 2 and 1 columns");
    d.furtherResultSets.clear();
    EXPECT_EQ(ResultSetCounts(d), "1 result set: 2 columns");
    d.resultColumns.clear();
    EXPECT_EQ(ResultSetCounts(d), "no result set");
}

}  // namespace
}  // namespace tolvane
