#include "LiveCatalogue.h"

#include "catalogue/DescriptionLoader.h"
#include "database/OdbcSession.h"

namespace tolvane::test {
namespace {

using Rows = std::vector<std::vector<std::string>>;

class DescriptionTest : public ::testing::Test {
protected:
    void Open(const std::string& fixture, EndpointOptions options = {}, const std::string& dsn = "Sales")
    {
        m_endpoint = std::make_unique<TestEndpoint>(fixture, options);
        ASSERT_TRUE(Connect(m_database, dsn));
        m_endpoint->ClearBatches();
    }
    DescriptionResult Describe(const std::string& name, const std::string& owner = "dbo")
    {
        return LoadProcedureDescription(m_database, {owner, name}, m_description);
    }

    std::unique_ptr<TestEndpoint> m_endpoint;
    CADODatabase m_database;
    ProcedureDescription m_description;
    const std::vector<ParameterRow>& m_params = m_description.parameters;
    const std::vector<ResultColumnRow>& m_results = m_description.resultColumns;
};

TEST(DescriptionCommands, QuotesAndBracketsAreDoubledInsideTheirDelimiters)
{
    EXPECT_EQ(ParameterQueryText({"dbo", "Customer's Orders"}),
              "sp_sproc_columns N'Customer''s Orders', N'dbo', @fUsePattern = 0");
    EXPECT_EQ(ParameterQueryText({"O'Brien", "x"}), "sp_sproc_columns N'x', N'O''Brien', @fUsePattern = 0");
    const ParameterRow scalar{"@p", Direction::Input, "int", ListedSize::Of(4), 4};
    const ParameterRow table{"@t", Direction::Input, "OrderList", ListedSize::Of(0), odbc::kSsTable};
    EXPECT_EQ(ProbeText({"dbo", "Archive]Orders"}, {scalar, scalar, scalar}), "exec [dbo].[Archive]]Orders] NULL, NULL");
    EXPECT_EQ(ProbeText({"re]port", "x"}, {scalar}), "exec [re]]port].[x]");
    EXPECT_EQ(ProbeText({"dbo", "x"}, {}), "exec [dbo].[x]");
    // A table-valued parameter cannot take NULL: it is left to its default.
    EXPECT_EQ(ProbeText({"dbo", "x"}, {scalar, table, scalar}), "exec [dbo].[x] DEFAULT, NULL");
    EXPECT_EQ(DescribeFirstResultSetText("exec [it's]"), "sp_describe_first_result_set N'exec [it''s]'");
}

TEST_F(DescriptionTest, APickSendsTheFiveCommandsAndFillsBothLists)
{
    Open(FixturePath("sales.json"));
    const DescriptionResult result = Describe("Order Totals");
    EXPECT_FALSE(m_description.Failed()) << m_description.error;
    EXPECT_TRUE(result.described);
    const std::vector<std::string> expectedBatches = {
        "sp_sproc_columns N'Order Totals', N'dbo', @fUsePattern = 0", "SET NOEXEC ON",
        "exec [dbo].[Order Totals] NULL, NULL, NULL", "SET NOEXEC OFF",
        "sp_describe_first_result_set N'exec [dbo].[Order Totals] NULL, NULL, NULL'"};
    EXPECT_EQ(m_endpoint->Batches(), expectedBatches);

    // SQL Server reports date as -9 with 20 bytes (ODBC 2): it is kept as a date.
    const Rows params = {{"0", "@RETURN_VALUE", "RETURN_VALUE", "int", "4", "4"},
                         {"1", "@CustomerId", "INPUT", "int", "4", "4"},
                         {"2", "@FromDate", "INPUT", "datetime", "16", "11"},
                         {"3", "@ToDate", "INPUT", "date", "10", "91"}};
    EXPECT_EQ(Cells(m_params, true), params);
    const Rows columns = {{"0", "Order Date", "DBTimeStamp", "16"},
                          {"1", "Total", "Numeric", "19"},
                          {"2", "Customer", "VarWChar", "40"}};
    EXPECT_EQ(Cells(m_results, false), columns);
}

TEST_F(DescriptionTest, OutputParametersAndNamesWithQuotesAndBrackets)
{
    Open(FixturePath("sales.json"));
    Describe("GetCustomer");
    EXPECT_EQ(Cells(m_params, true),
              (Rows{{"0", "@RETURN_VALUE", "RETURN_VALUE", "int", "4", "4"},
                    {"1", "@CustomerId", "INPUT", "int", "4", "4"},
                    {"2", "@Name", "OUTPUT", "nvarchar", "50", "-9"},
                    {"3", "@Balance", "OUTPUT", "money", "21", "3"}}));
    EXPECT_EQ(m_results.size(), 0u);

    Describe("Customer's Orders");
    EXPECT_EQ(m_params.size(), 2u);
    EXPECT_EQ(m_results.size(), 2u);
    Describe("Archive]Orders");
    EXPECT_EQ(m_params.size(), 3u);
    EXPECT_EQ(m_params[2].direction, Direction::Output);
    const std::vector<std::string> batches = m_endpoint->Batches();
    EXPECT_NE(std::find(batches.begin(), batches.end(),
                        "sp_sproc_columns N'Customer''s Orders', N'dbo', @fUsePattern = 0"),
              batches.end());
    EXPECT_NE(std::find(batches.begin(), batches.end(), "exec [dbo].[Archive]]Orders] NULL, NULL"), batches.end());
}

TEST_F(DescriptionTest, AProcedureWithoutParametersIsProbedByNameAlone)
{
    Open(FixturePath("sales.json"));
    Describe("ListRegions");
    EXPECT_EQ(Cells(m_params, true), (Rows{{"0", "@RETURN_VALUE", "RETURN_VALUE", "int", "4", "4"}}));
    EXPECT_EQ(m_endpoint->Batches().at(2), "exec [dbo].[ListRegions]");
    // A column the server cannot name still gets a row, with an empty name.
    EXPECT_EQ(Cells(m_results, false),
              (Rows{{"0", "RegionId", "Integer", "4"}, {"1", "Region", "VarWChar", "30"}, {"2", "", "Integer", "4"}}));
}

TEST_F(DescriptionTest, AFailingDescribeLeavesTheColumnsEmptyAndIsNoError)
{
    Open(FixturePath("sales.json"));
    const DescriptionResult result = Describe("MonthlyReport");
    EXPECT_FALSE(result.described);
    EXPECT_FALSE(m_description.Failed()) << m_description.error;
    EXPECT_EQ(m_params.size(), 3u);
    EXPECT_EQ(m_results.size(), 0u);
}

TEST_F(DescriptionTest, OddKindsAndCodesFromTheCatalogue)
{
    TempDir dir;
    Open(WriteFixture(dir, R"J([{"name": "usp_Odd", "parameters": [
            {"name": "@k4", "type": "int", "columnType": 4},
            {"name": "@k9", "type": "int", "columnType": 9},
            {"name": "@k0", "type": "int", "columnType": 0},
            {"name": "@neg", "type": "nvarchar(10)", "dataType": -155, "typeName": "datetimeoffset"}],
          "resultColumns": []}])J"),
         {}, "Test");
    Describe("usp_Odd");
    ASSERT_EQ(m_params.size(), 5u);
    EXPECT_EQ(DirectionText(m_params[1].direction), std::string("PARAM_OUTPUT"));
    EXPECT_EQ(DirectionText(m_params[2].direction), std::string("Unknown"));
    EXPECT_EQ(DirectionText(m_params[3].direction), std::string("UNKNOWN"));
    // Whatever code it comes with, a datetimeoffset is passed as its text.
    EXPECT_EQ(m_params[4].odbcType, -9);
    EXPECT_EQ(m_params[4].size, ListedSize::Of(34));
    EXPECT_EQ(m_params[4].type, "datetimeoffset");
}

// The describe road shows what the probe itself would show through the driver,
// but for the types the header's comments name as they are: money, and the (max) types as long.
TEST_F(DescriptionTest, DescribedColumnsMatchWhatTheProbeReports)
{
    const std::string columns = R"J([
        {"name": "i", "type": "int"}, {"name": "s", "type": "smallint"}, {"name": "t", "type": "tinyint"},
        {"name": "b", "type": "bigint"}, {"name": "bit", "type": "bit"}, {"name": "c", "type": "char(8)"},
        {"name": "vc", "type": "varchar(20)"}, {"name": "vcm", "type": "varchar(max)"},
        {"name": "nc", "type": "nchar(2)"}, {"name": "nvc", "type": "nvarchar(40)"},
        {"name": "nvcm", "type": "nvarchar(max)"}, {"name": "dt", "type": "datetime"}, {"name": "d", "type": "date"},
        {"name": "dec", "type": "decimal(18,2)"}, {"name": "num", "type": "numeric(5,3)"},
        {"name": "m", "type": "money"}, {"name": "f", "type": "float"}, {"name": "r", "type": "real"},
        {"name": "g", "type": "uniqueidentifier"}, {"name": "vb", "type": "varbinary(16)"},
        {"name": "vbm", "type": "varbinary(max)"}, {"name": "Order Date", "type": "datetime"}])J";
    TempDir dir;
    Open(WriteFixture(dir, R"J([{"name": "probed", "probeReturnsColumns": true, "resultColumns": )J" + columns +
                               R"J(}, {"name": "described", "resultColumns": )J" + columns + "}]"),
         {}, "Test");
    const DescriptionResult probed = Describe("probed");
    EXPECT_TRUE(probed.probeOpened);
    EXPECT_FALSE(probed.described);
    const Rows fromProbe = Cells(m_results, false);
    ASSERT_EQ(fromProbe.size(), 22u);

    const DescriptionResult described = Describe("described");
    EXPECT_TRUE(described.described);
    Rows expected = fromProbe;
    expected[7] = {"7", "vcm", "LongVarChar", "2147483647"};
    expected[10] = {"10", "nvcm", "LongVarWChar", "1073741823"};
    expected[15] = {"15", "m", "Currency", "8"};
    expected[20] = {"20", "vbm", "LongVarBinary", "2147483647"};
    EXPECT_EQ(Cells(m_results, false), expected);
}

TEST_F(DescriptionTest, AConnectionLostWhileDescribingIsAFailure)
{
    EndpointOptions options;
    options.dropAfterRows = 6;  // the parameter query has 4 rows, the description 14
    Open(FixturePath("sales.json"), options);
    Describe("ProductSearch");
    EXPECT_TRUE(m_description.Failed());
    // FreeTDS reports the end of the stream as a warning state with its own number.
    EXPECT_NE(m_description.error.find("sp_describe_first_result_set failed: [01000] (20017)"), std::string::npos)
        << m_description.error;
    EXPECT_EQ(m_results.size(), 0u);
    // So a fresh connection may do what this one could not.
    EXPECT_TRUE(m_database.ConnectionLost());
    // The driver itself knows, whatever its diagnostic says.
    EXPECT_TRUE(m_database.m_pConnection->Dead());
}

TEST_F(DescriptionTest, AServersRefusalIsNoLostConnection)
{
    for (const bool refuseNoexec : {true, false}) {
        SCOPED_TRACE(refuseNoexec ? "SET NOEXEC ON refused" : "sp_sproc_columns refused");
        EndpointOptions options;
        options.refuseNoexec = refuseNoexec;
        options.failParameterQuery = !refuseNoexec;
        Open(FixturePath("sales.json"), options);
        Describe("Order Totals");
        EXPECT_TRUE(m_description.Failed());
        EXPECT_FALSE(m_database.LastDiagnostic().Empty());
        EXPECT_FALSE(m_database.ConnectionLost()) << m_database.LastDiagnostic().ToString();
        m_database.DoAction(dbClose);
        m_endpoint.reset();
    }
}

TEST_F(DescriptionTest, RefusedNoexecStopsBeforeTheProbe)
{
    EndpointOptions options;
    options.refuseNoexec = true;
    Open(FixturePath("sales.json"), options);
    Describe("Order Totals");
    EXPECT_TRUE(m_description.Failed());
    EXPECT_EQ(m_params.size(), 4u);
    EXPECT_EQ(m_results.size(), 0u);
    EXPECT_EQ(m_endpoint->Batches(),
              (std::vector<std::string>{"sp_sproc_columns N'Order Totals', N'dbo', @fUsePattern = 0",
                                        "SET NOEXEC ON"}));
}

TEST_F(DescriptionTest, AFailingParameterQueryStillProbesWithoutArguments)
{
    EndpointOptions options;
    options.failParameterQuery = true;
    Open(FixturePath("sales.json"), options);
    Describe("ListRegions");
    EXPECT_TRUE(m_description.Failed());
    EXPECT_EQ(m_params.size(), 0u);
    const std::vector<std::string> batches = m_endpoint->Batches();
    ASSERT_GE(batches.size(), 4u);
    EXPECT_EQ(batches[1], "SET NOEXEC ON");
    EXPECT_EQ(batches[2], "exec [dbo].[ListRegions]");
    EXPECT_EQ(batches[3], "SET NOEXEC OFF");
}

TEST_F(DescriptionTest, AnUnknownProcedureCompilesUnderNoexecWhichIsThenSwitchedOff)
{
    TempDir dir;
    Open(WriteFixture(dir, R"J([{"name": "p", "parameters": [{"name": "@a", "type": "int"}]}])J"), {}, "Test");
    // No catalogue rows; the server resolves the probe's name only when it runs, so it compiles.
    ProcedureDescription missing;
    const DescriptionResult result = LoadProcedureDescription(m_database, {"dbo", "missing"}, missing);
    const std::vector<ParameterRow>& params = missing.parameters;
    const std::vector<ResultColumnRow>& m_results = missing.resultColumns;
    EXPECT_TRUE(result.noexecAccepted);
    EXPECT_TRUE(result.probeOpened);
    EXPECT_EQ(params.size(), 0u);
    EXPECT_EQ(m_results.size(), 0u);
    const std::vector<std::string> batches = m_endpoint->Batches();
    ASSERT_GE(batches.size(), 4u);
    EXPECT_EQ(batches[2], "exec [dbo].[missing]");
    EXPECT_EQ(batches[3], "SET NOEXEC OFF");

    // Out of NOEXEC mode afterwards: the next parameter query gives rows again.
    Describe("p");
    EXPECT_EQ(m_params.size(), 2u);
}

TEST_F(DescriptionTest, AnEmptyNameSendsNothingAndKeepsTheLists)
{
    Open(FixturePath("sales.json"));
    Describe("Order Totals");
    m_endpoint->ClearBatches();
    Describe("");
    EXPECT_TRUE(m_endpoint->Batches().empty());
    EXPECT_EQ(m_params.size(), 4u);
    EXPECT_EQ(m_results.size(), 3u);
}

}  // namespace
}  // namespace tolvane::test
