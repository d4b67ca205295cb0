// Procedures as a real catalogue names them: owners, names that are LIKE
// patterns or need brackets, and names outside ASCII.

#include "LiveCatalogue.h"

#include "catalogue/DescriptionLoader.h"
#include "catalogue/ProcedureList.h"
#include "catalogue/ShippedProcedures.h"
#include "catalogue/SortedNameList.h"

namespace tolvane::test {
namespace {

class OwnersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_endpoint = std::make_unique<TestEndpoint>(FixturePath("owners.json"));
        ASSERT_TRUE(Connect(m_database, "Owners"));
        m_endpoint->ClearBatches();
    }

    template <typename Row>
    static std::vector<std::string> NamesOf(const std::vector<Row>& rows)
    {
        std::vector<std::string> names;
        for (const Row& row : rows)
            names.push_back(row.name);
        return names;
    }

    std::unique_ptr<TestEndpoint> m_endpoint;
    CADODatabase m_database;
    ProcedureDescription m_description;
    const std::vector<ParameterRow>& m_params = m_description.parameters;
    const std::vector<ResultColumnRow>& m_results = m_description.resultColumns;
};

TEST_F(OwnersTest, TheListShowsOwnersOutsideDboAndKeepsThemPerItem)
{
    SortedNameList box;
    const ShippedProcedures shipped = LoadShippedProcedures(m_database);
    ASSERT_TRUE(shipped.read);
    ASSERT_TRUE(LoadProcedureList(m_database, box, {}, &shipped).reachedEnd);
    const std::vector<std::string> expected = {
        "Archive]Orders", "Br[ket]", "Get_Order", "GetXOrder", "Order Totals", "Pct%Done", "PctXDone",
        "reporting.Order Totals", "reporting.OrderSummary", "sp_alterdiagram", "sp_creatediagram",
        "sp_dropdiagram", "sp_helpdiagramdefinition", "sp_helpdiagrams", "sp_renamediagram", "sp_upgraddiagrams",
        "sys.sp_columns", "sys.sp_help", "sys.sp_who", "Übersicht", "Отчёт"};
    EXPECT_EQ(box.Items(), expected);
    const struct { int index; const char* owner; const char* name; bool shipped; } items[] = {
        {4, "dbo", "Order Totals", false}, {7, "reporting", "Order Totals", false}, {10, "dbo", "sp_creatediagram", true},
        {17, "sys", "sp_help", false}, {20, "dbo", "Отчёт", false}};
    for (const auto& item : items) {
        EXPECT_EQ(box.GetItemData(item.index).owner, item.owner) << item.name;
        EXPECT_EQ(box.GetItemData(item.index).name, item.name) << item.owner;
        EXPECT_EQ(box.GetItemData(item.index).shipped, item.shipped) << item.name;
        EXPECT_EQ(box.GetItemData(item.index).LeftOutOfAll(), item.shipped || item.owner == std::string("sys"))
            << item.name;
    }
    // Without the query's answer nothing is marked.
    SortedNameList unmarked;
    ASSERT_TRUE(LoadProcedureList(m_database, unmarked).reachedEnd);
    EXPECT_FALSE(unmarked.GetItemData(10).shipped);
}

// Each procedure gets its own parameters and columns, never those of a
// name its own would match as a pattern, nor those of another owner's.
TEST_F(OwnersTest, EachDescriptionIsOfThatOneProcedure)
{
    using Names = std::vector<std::string>;
    const struct {
        const char* owner;
        const char* name;
        Names parameters;
        Names columns;
    } cases[] = {
        {"dbo", "Get_Order", {"@RETURN_VALUE", "@Id"}, {"OrderId"}},
        {"dbo", "Pct%Done", {"@RETURN_VALUE", "@P"}, {"P"}},
        {"dbo", "Br[ket]", {"@RETURN_VALUE", "@B"}, {"Bracket"}},
        {"dbo", "Archive]Orders", {"@RETURN_VALUE"}, {"Id"}},
        {"dbo", "Order Totals", {"@RETURN_VALUE", "@CustomerId"}, {"Order Date", "Total"}},
        {"reporting", "Order Totals", {"@RETURN_VALUE", "@Region", "@Year"}, {"Region", "Total"}},
        {"reporting", "OrderSummary", {"@RETURN_VALUE", "@Year"}, {"Year"}},
        {"dbo", "Отчёт", {"@RETURN_VALUE", "@Дата"}, {"Сумма"}},
        {"dbo", "Übersicht", {"@RETURN_VALUE", "@Größe"}, {"Straße"}},
    };
    for (const auto& c : cases) {
        LoadProcedureDescription(m_database, {c.owner, c.name}, m_description);
        const std::string label = std::string(c.owner) + "." + c.name;
        EXPECT_FALSE(m_description.Failed()) << label << ": " << m_description.error;
        EXPECT_EQ(NamesOf(m_params), c.parameters) << label;
        EXPECT_EQ(NamesOf(m_results), c.columns) << label;
    }
}

TEST_F(OwnersTest, AnotherOwnersProcedureIsQueriedAndProbedUnderItsOwner)
{
    LoadProcedureDescription(m_database, {"reporting", "Order Totals"}, m_description);
    const std::vector<std::string> expected = {
        "sp_sproc_columns N'Order Totals', N'reporting', @fUsePattern = 0", "SET NOEXEC ON",
        "exec [reporting].[Order Totals] NULL, NULL", "SET NOEXEC OFF",
        "sp_describe_first_result_set N'exec [reporting].[Order Totals] NULL, NULL'"};
    EXPECT_EQ(m_endpoint->Batches(), expected);
    EXPECT_EQ(m_params[1].type, "nvarchar");
    EXPECT_EQ(Cells(m_results, false),
              (std::vector<std::vector<std::string>>{{"0", "Region", "VarWChar", "20"},
                                                     {"1", "Total", "Numeric", "19"}}));
}

TEST_F(OwnersTest, NamesOutsideAsciiAreSentAsTheyCame)
{
    SortedNameList box;
    LoadProcedureList(m_database, box);
    const int at = box.FindStringPrefix("Отч");
    ASSERT_GE(at, 0);
    LoadProcedureDescription(m_database, box.GetItemData(at), m_description);
    const std::vector<std::string> batches = m_endpoint->Batches();
    ASSERT_GE(batches.size(), 3u);
    EXPECT_EQ(batches[1], "sp_sproc_columns N'Отчёт', N'dbo', @fUsePattern = 0");
    EXPECT_EQ(batches[3], "exec [dbo].[Отчёт] NULL");
    EXPECT_EQ(m_params[1].type, "date");
}

}  // namespace
}  // namespace tolvane::test
