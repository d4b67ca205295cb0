// Result sets learned with SET FMTONLY ON: the text is read first, the probe is refused where
// it could run the procedure, and its sets are used only where no branch can make them differ
// from a run's.

#include "LiveCatalogue.h"

#include "catalogue/DefinitionReading.h"
#include "catalogue/DescriptionLoader.h"
#include "catalogue/FmtonlyProbe.h"
#include "catalogue/RecordsetReading.h"
#include "database/AdoRecordset.h"

#include <algorithm>

namespace tolvane::test {
namespace {

TEST(DefinitionReading, ControlFlowDynamicSqlAndFmtonlyAreFoundOnlyInCode)
{
    const struct {
        const char* name;
        const char* text;
        bool controlFlow;
        bool dynamic;
        bool fmtonly;
    } cases[] = {
        {"plain", "CREATE PROCEDURE p AS SELECT a FROM t; SELECT b FROM u", false, false, false},
        {"IF", "CREATE PROCEDURE p AS IF @x = 1 SELECT a ELSE SELECT b", true, false, false},
        {"WHILE", "create procedure p as\nwhile 1 = 0 select 1", true, false, false},
        {"GOTO", "CREATE PROCEDURE p AS GOTO done; done: SELECT 1", true, false, false},
        {"TRY", "CREATE PROCEDURE p AS BEGIN TRY SELECT 1 END TRY BEGIN CATCH END CATCH", true, false, false},
        {"words in literals and comments", "CREATE PROCEDURE p AS -- IF it WHILE\n/* GOTO /* nested TRY */ IF */\n"
                                          "SELECT 'IF x' AS [While], N'TRY' AS \"goto\", dbo.[If].Col, t.While FROM t",
         false, false, false},
        {"DROP ... IF EXISTS is no branch", "CREATE PROCEDURE p AS DROP TABLE IF EXISTS #w; SELECT 1", false, false, false},
        {"IF EXISTS is", "CREATE PROCEDURE p AS IF EXISTS (SELECT 1) SELECT 2", true, false, false},
        {"TRY_CONVERT and variables", "CREATE PROCEDURE p @If int AS SELECT TRY_CONVERT(int, @If), #While.a FROM #While",
         false, false, false},
        {"sp_executesql", "CREATE PROCEDURE p AS EXEC sp_executesql @sql", false, true, false},
        {"EXEC (@sql)", "CREATE PROCEDURE p AS EXECUTE (@sql)", false, true, false},
        {"EXEC of a procedure is static", "CREATE PROCEDURE p AS EXEC dbo.q; EXEC('x' )", false, true, false},
        {"a call by name only", "CREATE PROCEDURE p AS EXEC dbo.q @a = 1", false, false, false},
        {"FMTONLY even in a comment", "CREATE PROCEDURE p AS -- set fmtonly off\nSELECT 1", false, false, true},
        {"FMTONLY in a literal", "CREATE PROCEDURE p AS EXEC('SET FMTONLY OFF')", false, true, true},
        {"a name that holds it is no mention", "CREATE PROCEDURE p AS EXEC dbo.FmtOnlyTrick", false, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HasControlFlow(c.text), c.controlFlow) << c.name;
        EXPECT_EQ(HasDynamicSql(c.text), c.dynamic) << c.name;
        EXPECT_EQ(MentionsFmtonly(c.text), c.fmtonly) << c.name;
    }
}

TEST(DefinitionReading, RefusalsNameTheirReason)
{
    const std::string plain = "CREATE PROCEDURE p AS SELECT 1";
    EXPECT_EQ(FmtonlyRefusal(plain, {{"dbo.t", std::nullopt}, {"dbo.q", "CREATE PROCEDURE q AS SELECT 2"}}), "");
    EXPECT_NE(FmtonlyRefusal(std::nullopt, {}).find("cannot be read"), std::string::npos);
    EXPECT_NE(FmtonlyRefusal("CREATE PROCEDURE p AS SET FMTONLY OFF; SELECT 1", {}).find("mentions FMTONLY"),
              std::string::npos);
    EXPECT_NE(FmtonlyRefusal(plain, {{"dbo.Helper", "CREATE PROCEDURE Helper AS SET FMTONLY OFF"}}).find("dbo.Helper"),
              std::string::npos);
}

// A procedure it calls returns its sets as the caller's: its branches and dynamic SQL count too.
TEST(FmtonlyVerdicts, TheTextOfAModuleItCallsCountsAsItsOwn)
{
    FmtonlyAnswer answer;
    answer.answered = true;
    answer.sets = {{{"a", "Integer", ListedSize::Of(4)}}, {{"b", "Integer", ListedSize::Of(4)}}};
    const std::string calls = "CREATE PROCEDURE p AS EXEC dbo.q";
    const struct {
        const char* name;
        std::optional<std::string> called;
        FmtonlyVerdict::Kind kind;
        const char* report;
    } cases[] = {
        {"a plain call", "CREATE PROCEDURE q AS SELECT 1 AS a", FmtonlyVerdict::Kind::Used, "2 result sets from FMTONLY"},
        {"a called procedure with a branch", "CREATE PROCEDURE q AS IF @x = 1 SELECT 1 AS a ELSE SELECT 2 AS b",
         FmtonlyVerdict::Kind::Suggested, "has IF, WHILE, GOTO or TRY, in dbo.q, which it references: FMTONLY's 2"},
        {"a called procedure with dynamic SQL", "CREATE PROCEDURE q AS EXEC (@sql)", FmtonlyVerdict::Kind::Failed,
         "runs dynamic SQL, in dbo.q, which it references, whose"},
        {"a table, which has no text", std::nullopt, FmtonlyVerdict::Kind::Used, "2 result sets from FMTONLY"},
    };
    for (const auto& c : cases) {
        ProcedureDefinition definition;
        definition.answered = true;
        definition.definition = calls;
        definition.references = {{"dbo.q", c.called}};
        const FmtonlyVerdict verdict = JudgeFmtonly(definition, &answer);
        EXPECT_EQ(verdict.kind, c.kind) << c.name << ": " << verdict.report;
        EXPECT_NE(verdict.report.find(c.report), std::string::npos) << c.name << ": " << verdict.report;
    }
}

TEST(FmtonlyBatch, MarkersWithFmtonlyOffOwnEachProbesSets)
{
    EXPECT_EQ(FmtonlyBatchText({"exec [dbo].[a] NULL", "exec [x].[b]"}),
              "SELECT N'0' AS tolvane_probe; SET FMTONLY ON; exec [dbo].[a] NULL; SET FMTONLY OFF; "
              "SELECT N'1' AS tolvane_probe; SET FMTONLY ON; exec [x].[b]; SET FMTONLY OFF; "
              "SELECT N'2' AS tolvane_probe");
    // Names are quoted inside their literal: no name can end it.
    const std::string definitions = DefinitionBatchText({{"dbo", "O'Brien]"}});
    EXPECT_NE(definitions.find("OBJECT_ID(N'[dbo].[O''Brien]]]')"), std::string::npos) << definitions;
}

TEST(FmtonlyBatch, SuggestionIsAResultSetsEntryToPaste)
{
    EXPECT_EQ(ResultSetsSuggestion({"Sales", "Get \"x\""}, {{{"a", "Integer", ListedSize::Of(4)}}, {{"", "VarWChar", ListedSize::Of(10)}}}),
              R"("resultSets": {"Sales.Get \"x\"":[[{"name":"a","type":"Integer","size":"4"}],)"
              R"([{"name":"","type":"VarWChar","size":"10"}]]})");
}

class FmtonlyLive : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_endpoint = std::make_unique<TestEndpoint>(FixturePath("running.json"));
        ASSERT_TRUE(Connect(m_database, "Running"));
    }

    std::vector<ProcedureDescription> Described(const std::vector<ProcedureName>& names)
    {
        std::vector<ProcedureDescription> list;
        for (const ProcedureName& name : names) {
            ProcedureDescription description;
            description.procedure = name;
            DescriptionResult result;
            EXPECT_TRUE(LoadParameterRows(m_database, name, description, result)) << name.Text();
            list.push_back(description);
        }
        m_endpoint->ClearBatches();
        return list;
    }

    std::unique_ptr<TestEndpoint> m_endpoint;
    CADODatabase m_database;
};

std::vector<std::string> SetNames(const ResultSets& sets)
{
    std::vector<std::string> names;
    for (const auto& set : sets)
        names.push_back(set.empty() ? "" : set.front().name + "/" + std::to_string(set.size()));
    return names;
}

TEST_F(FmtonlyLive, EachProcedureGetsItsVerdictInTwoRoundTrips)
{
    using Kind = FmtonlyVerdict::Kind;
    const struct {
        ProcedureName name;
        Kind kind;
        std::vector<std::string> sets;  // first column / columns, of each set
        const char* report;             // a part of the report
    } cases[] = {
        {{"dbo", "CustOrdersDetail"}, Kind::Used, {"ProductName/5"}, "1 result sets from FMTONLY"},
        {{"Sales", "GetOrderWithLines"}, Kind::Used, {"OrderID/4", "OrderLineID/5"}, "2 result sets"},
        {{"dbo", "SalesByCategory"}, Kind::Suggested, {"ProductName/2"}, "IF, WHILE, GOTO or TRY"},
        {{"dbo", "BranchesAndLoop"}, Kind::Suggested, {"a/1", "b/1", "c/1"}, "FMTONLY's 3 result sets"},
        {{"HumanResources", "uspUpdateEmployeeHireInfo"}, Kind::Suggested, {}, "TRY"},
        {{"Integration", "GetSaleUpdates"}, Kind::Failed, {}, "(208)"},
        {{"dbo", "sp_BlitzWho"}, Kind::Failed, {}, "dynamic SQL"},
        {{"dbo", "EncryptedTotals"}, Kind::Refused, {}, "cannot be read"},
        {{"dbo", "FmtOnlyTrick"}, Kind::Refused, {}, "its definition mentions FMTONLY"},
        {{"dbo", "CallsTrickHelper"}, Kind::Refused, {}, "dbo.FmtOnlyTrick, which it references"},
    };
    std::vector<ProcedureName> names;
    for (const auto& c : cases)
        names.push_back(c.name);
    const std::vector<FmtonlyVerdict> verdicts = LearnWithFmtonly(m_database, Described(names));
    ASSERT_EQ(verdicts.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        const auto& c = cases[i];
        EXPECT_EQ(verdicts[i].kind, c.kind) << c.name.Text() << ": " << verdicts[i].report;
        EXPECT_EQ(SetNames(verdicts[i].sets), c.sets) << c.name.Text();
        EXPECT_NE(verdicts[i].report.find(c.report), std::string::npos) << c.name.Text() << ": " << verdicts[i].report;
    }
    const std::vector<std::string> batches = m_endpoint->Batches();
    ASSERT_EQ(batches.size(), 2u);  // the definitions, then the probes
    // What was refused is never probed.
    for (const char* refused : {"EncryptedTotals", "FmtOnlyTrick", "CallsTrickHelper"})
        EXPECT_EQ(batches[1].find(refused), std::string::npos) << refused;
    EXPECT_NE(batches[1].find("exec [Sales].[GetOrderWithLines] NULL"), std::string::npos) << batches[1];
    // Whatever a module the guard could not read might run is undone: the probes run in a
    // transaction that the batch itself rolls back, and none is left open.
    EXPECT_EQ(batches[1].rfind("BEGIN TRANSACTION; ", 0), 0u) << batches[1];
    const std::string rollback = "; IF @@TRANCOUNT > 0 ROLLBACK TRANSACTION";
    EXPECT_EQ(batches[1].substr(batches[1].size() - rollback.size()), rollback) << batches[1];
    CADORecordset count(&m_database, 1);
    ASSERT_TRUE(count.Open("SELECT @@TRANCOUNT AS n"));
    EXPECT_EQ(FieldNumberAt(count, 0), 0);
}

TEST_F(FmtonlyLive, ColumnsAreThoseTheProbeShows)
{
    const std::vector<FmtonlyVerdict> verdicts = LearnWithFmtonly(m_database, Described({{"Sales", "GetOrderWithLines"}}));
    ASSERT_EQ(verdicts.size(), 1u);
    ASSERT_EQ(verdicts[0].sets.size(), 2u);
    EXPECT_EQ(Cells(verdicts[0].sets[1], false),
              (std::vector<std::vector<std::string>>{{"0", "OrderLineID", "Integer", "4"},
                                                     {"1", "StockItemID", "Integer", "4"},
                                                     {"2", "Description", "VarWChar", "100"},
                                                     {"3", "Quantity", "Integer", "4"},
                                                     {"4", "UnitPrice", "Numeric", "19"}}));
}

TEST_F(FmtonlyLive, FmtonlyIsOffAfterABatchAnErrorCutShort)
{
    // A deadlock victim's error ends the batch before its SET FMTONLY OFF.
    CADORecordset recordset(&m_database, 1);
    const std::vector<FmtonlyAnswer> answers =
        ProbeWithFmtonly(m_database, {"exec [dbo].[CustOrdersDetail] NULL", "exec [dbo].[Deadlocked]"});
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_TRUE(answers[0].answered);
    EXPECT_FALSE(answers[1].answered);
    ASSERT_TRUE(recordset.Open("EXEC [dbo].[CustOrdersDetail] 1"));
    EXPECT_FALSE(recordset.m_pRecordset->IsEOF()) << "FMTONLY was left on: the run returned no row";
    const std::vector<std::string> batches = m_endpoint->Batches();
    ASSERT_GE(batches.size(), 3u);
    EXPECT_EQ(batches[batches.size() - 3], "SET FMTONLY OFF");
    // The batch's rollback was cut off with it: it comes on its own.
    EXPECT_EQ(batches[batches.size() - 2], "IF @@TRANCOUNT > 0 ROLLBACK TRANSACTION");
}

}  // namespace
}  // namespace tolvane::test
