#include "LiveCatalogue.h"

#include "catalogue/ProcedureList.h"
#include "catalogue/SortedNameList.h"

namespace tolvane::test {
namespace {

TEST(ProcedureItems, TextBeforeTheLastSemicolon)
{
    const struct { const char* field; const char* item; } cases[] = {
        {"usp_Ping;1", "usp_Ping"}, {"a;b;1", "a;b"}, {"NoGroup", ""}, {";1", ""}, {"x;", "x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProcedureItemText(c.field), c.item) << c.field;
}

TEST(ProcedureList, SortedWithOwnersAndOnlyTheOneCommand)
{
    TestEndpoint endpoint(FixturePath("sales.json"));
    CADODatabase database;
    ASSERT_TRUE(Connect(database, "Sales"));
    endpoint.ClearBatches();

    SortedNameList box;
    box.AddString("left over");
    const ProcedureListResult result = LoadProcedureList(database, box);
    EXPECT_TRUE(result.reachedEnd);
    const std::vector<std::string> expected = {
        "AddOrder", "Archive]Orders", "Customer's Orders", "GetCustomer", "ListOrders", "ListRegions",
        "MonthlyReport", "Order Totals", "ProductSearch", "reporting.Order Totals"};
    EXPECT_EQ(box.Items(), expected);
    // Each item carries its owner and its own name.
    EXPECT_EQ(box.GetItemData(7).owner, "dbo");
    EXPECT_EQ(box.GetItemData(7).name, "Order Totals");
    EXPECT_EQ(box.GetItemData(9).owner, "reporting");
    EXPECT_EQ(box.GetItemData(9).name, "Order Totals");
    EXPECT_EQ(endpoint.Batches(), std::vector<std::string>{"sp_stored_procedures"});
}

TEST(ProcedureList, AnEmptyDatabaseGivesAnEmptyFinishedList)
{
    TestEndpoint endpoint(FixturePath("sales.json"));
    CADODatabase database;
    ASSERT_TRUE(Connect(database, "Empty"));
    SortedNameList box;
    const ProcedureListResult result = LoadProcedureList(database, box);
    EXPECT_TRUE(result.opened);
    EXPECT_TRUE(result.reachedEnd);
    EXPECT_EQ(box.GetCount(), 0);
}

TEST(ProcedureList, ADroppedConnectionEndsTheListingWithoutRepeatingARow)
{
    EndpointOptions options;
    options.dropAfterRows = 3;
    TestEndpoint endpoint(FixturePath("sales.json"), options);
    CADODatabase database;
    ASSERT_TRUE(Connect(database, "Sales"));
    SortedNameList box;
    const ProcedureListResult result = LoadProcedureList(database, box);
    EXPECT_FALSE(result.reachedEnd);
    EXPECT_LE(box.GetCount(), 3);
    for (int i = 1; i < box.GetCount(); ++i)
        EXPECT_NE(box.GetText(i), box.GetText(i - 1)) << "a row was read twice";
    EXPECT_FALSE(database.LastDiagnostic().Empty());
}

TEST(ProcedureList, WithoutAConnectionTheBoxStaysEmpty)
{
    CADODatabase database;
    SortedNameList box;
    box.AddString("from before");
    const ProcedureListResult result = LoadProcedureList(database, box);
    EXPECT_FALSE(result.opened);
    EXPECT_FALSE(result.reachedEnd);
    EXPECT_EQ(box.GetCount(), 0);
}

}  // namespace
}  // namespace tolvane::test
