#include "generator/lists/RowTable.h"
#include "generator/lists/SortedNameList.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

TEST(SortedNames, KeepCaseInsensitiveOrderAndDuplicates)
{
    SortedNameList box;
    for (const char* name : {"usp_b", "Usp_A", "alpha", "usp_B", "Zeta", "usp_a"})
        box.AddString(name);
    const std::vector<std::string> expected = {"alpha", "Usp_A", "usp_a", "usp_b", "usp_B", "Zeta"};
    EXPECT_EQ(box.Items(), expected);
}

TEST(SortedNames, ManyAtOnceSortLikeOneByOne)
{
    const std::vector<std::string> names = {"usp_b", "Usp_A", "alpha", "usp_B", "Zeta", "usp_a", "beta", "ALPHA"};
    SortedNameList one, many;
    one.AddString("Beta");
    many.AddString("Beta");
    for (const std::string& name : names)
        one.AddString(name);
    int resets = 0;
    many.SetObserver([&](const SortedNameList::Change& c) { resets += c.kind == SortedNameList::Change::Reset; });
    many.AddStrings(names);
    EXPECT_EQ(many.Items(), one.Items());
    EXPECT_EQ(resets, 1);
}

TEST(SortedNames, SelectByPrefixIgnoresCaseAndTakesTheFirst)
{
    SortedNameList box;
    for (const char* name : {"SalesArchive", "Sales", "Inventory"})
        box.AddString(name);
    EXPECT_EQ(box.FindStringPrefix("sales"), 1);
    EXPECT_EQ(box.GetText(1), "Sales");
    EXPECT_EQ(box.FindStringPrefix("Nope"), -1);
    EXPECT_EQ(box.FindStringPrefix(""), 0);
}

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
