#include "catalogue/SortedNameList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// The owner and own name travel with their item through every way of adding.
TEST(SortedNames, ItemsKeepTheirOwnerAndNameBesideTheText)
{
    const std::vector<ProcedureName> procedures = {
        {"reporting", "Order Totals"}, {"dbo", "Order Totals"}, {"dbo", "a.b"}, {"sys", "sp_help"}, {"dbo", "Zeta"}};
    SortedNameList one, many;
    one.AddString("Beta");
    many.AddString("Beta");
    for (const ProcedureName& p : procedures)
        one.AddItem(p);
    many.AddItems(procedures);
    const std::vector<std::string> texts = {"a.b", "Beta", "Order Totals", "reporting.Order Totals",
                                            "sys.sp_help", "Zeta"};
    for (const SortedNameList* box : {&one, &many}) {
        EXPECT_EQ(box->Items(), texts);
        const std::pair<int, ProcedureName> expected[] = {
            {0, {"dbo", "a.b"}}, {1, {"", "Beta"}}, {2, {"dbo", "Order Totals"}},
            {3, {"reporting", "Order Totals"}}, {4, {"sys", "sp_help"}}, {5, {"dbo", "Zeta"}}};
        for (const auto& [index, item] : expected) {
            EXPECT_EQ(box->GetItemData(index).owner, item.owner) << index;
            EXPECT_EQ(box->GetItemData(index).name, item.name) << index;
        }
    }
    EXPECT_EQ(one.GetItemData(6).name, "");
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

}  // namespace
}  // namespace tolvane
