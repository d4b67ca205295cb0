// tolvane-gen learning result sets from the server: with --fmtonly where the procedure's text
// allows it, by running the procedures the project file names with --run-to-describe; what is
// learned goes into the snapshot, from which a run without any server writes the same wrappers.

#include "LiveCatalogue.h"

#include "support/RunProcess.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace tolvane::test {
namespace {

namespace fs = std::filesystem;

ProcessResult Live(const std::vector<std::string>& args)
{
    // Deadlocked fails its describe whatever is asked: it is not this test's subject.
    std::vector<std::string> all = {"--dsn", "Running", "--login", kLogin, "--password-env", "TOLVANE_TEST_PASSWORD",
                                    "--exclude", "Deadlocked"};
    all.insert(all.end(), args.begin(), args.end());
    return RunProcess(TOLVANE_GEN, all, WithEnv("TOLVANE_TEST_PASSWORD", kPassword));
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The snapshot's entry of one procedure.
nlohmann::json Entry(const std::string& snapshot, const std::string& owner, const std::string& name)
{
    const nlohmann::json parsed = nlohmann::json::parse(snapshot);
    for (const nlohmann::json& entry : parsed.at("procedures")) {
        if (entry.at("owner") == owner && entry.at("name") == name)
            return entry;
    }
    return nullptr;
}

std::vector<std::string> ColumnNames(const nlohmann::json& columns)
{
    std::vector<std::string> names;
    for (const nlohmann::json& column : columns)
        names.push_back(column.at("name"));
    return names;
}

const char* const kRunProject = R"({"runToDescribe": {
    "Integration.GetSaleUpdates": {"@LastCutoff": "2013-01-01", "@NewCutoff": "2013-01-02"},
    "sp_BlitzWho": {},
    "InsertIntoPersons": {"@FirstName": "Ann", "@LastName": "O'Neil'); DROP TABLE t; --"},
    "AddOrderLine": {"@OrderID": 3}}})";

class LearnedSets : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_endpoint = std::make_unique<TestEndpoint>(FixturePath("running.json"));
        WriteFile(m_project, kRunProject);
    }

    // The batches that ran a procedure for real: an EXEC of one outside sp_describe_first_result_set
    // and FMTONLY, which every run sends after the state it read.
    std::vector<std::string> RunBatches() const
    {
        std::vector<std::string> runs;
        for (const std::string& batch : m_endpoint->Batches()) {
            if (Has(batch, "EXEC [") && !Has(batch, "sp_describe_first_result_set") && !Has(batch, "FMTONLY"))
                runs.push_back(batch);
        }
        return runs;
    }

    std::unique_ptr<TestEndpoint> m_endpoint;
    TempDir m_dir;
    fs::path m_project = m_dir / "tolvane.json";
    fs::path m_snapshot = m_dir / "snapshot.json";
};

TEST_F(LearnedSets, RunsOnlyTheNamedProceduresAndTheSnapshotKeepsWhatTheyReturned)
{
    const ProcessResult r = Live({"--project", m_project.string(), "--all", "--run-to-describe", "--snapshot",
                                  m_snapshot.string()});
    ASSERT_EQ(r.exitCode, 0) << r.Describe();
    // Each named procedure ran once, in a transaction of its own; no other procedure ran.
    const std::vector<std::string> runs = RunBatches();
    EXPECT_EQ(runs.size(), 4u) << r.Describe();
    for (const char* call : {"EXEC [dbo].[AddOrderLine] @OrderID = 3",
                             "EXEC [dbo].[InsertIntoPersons] @FirstName = N'Ann', @LastName = N'O''Neil''); DROP TABLE t; --'",
                             "EXEC [dbo].[sp_BlitzWho];",
                             "EXEC [Integration].[GetSaleUpdates] @LastCutoff = N'2013-01-01', @NewCutoff = N'2013-01-02'"}) {
        EXPECT_EQ(std::count_if(runs.begin(), runs.end(), [&](const std::string& run) { return Has(run, call); }), 1)
            << call;
    }

    const std::string snapshot = ReadFile(m_snapshot);
    const nlohmann::json temp = Entry(snapshot, "Integration", "GetSaleUpdates");
    EXPECT_EQ(temp.value("resultSetsFrom", ""), "run");
    EXPECT_FALSE(temp.contains("resultColumnsUnknown"));
    EXPECT_EQ(ColumnNames(temp.at("resultColumns")), (std::vector<std::string>{"Invoice Date Key", "Total Excluding Tax"}));
    const nlohmann::json dynamic = Entry(snapshot, "dbo", "sp_BlitzWho");
    EXPECT_EQ(dynamic.value("resultSetsFrom", ""), "run");
    EXPECT_EQ(ColumnNames(dynamic.at("resultColumns")),
              (std::vector<std::string>{"run_date", "session_id", "database_name", "query_text"}));
    const nlohmann::json committed = Entry(snapshot, "dbo", "InsertIntoPersons");
    EXPECT_EQ(committed.value("runWarning", ""), "committed its changes");
    // A failed run leaves the description as the server gave it; one not named says nothing.
    EXPECT_FALSE(Entry(snapshot, "dbo", "AddOrderLine").contains("resultSetsFrom"));
    EXPECT_FALSE(Entry(snapshot, "dbo", "CustOrdersDetail").contains("resultSetsFrom"));

    EXPECT_TRUE(Has(r.err, "Integration.GetSaleUpdates: 1 result sets from a run, rolled back\n")) << r.err;
    EXPECT_TRUE(Has(r.err, "InsertIntoPersons: WARNING: its run committed its changes (its result sets are still used)\n"))
        << r.err;
    EXPECT_TRUE(Has(r.err, "AddOrderLine: its run failed: [23000] (547)")) << r.err;

    // From the snapshot, with no server: the wrappers read the learned sets.
    m_endpoint.reset();
    const fs::path out = m_dir / "out";
    const ProcessResult fromFile = RunProcess(TOLVANE_GEN, {"--from", m_snapshot.string(), "--all", "--out", out.string()});
    EXPECT_EQ(fromFile.exitCode, 0) << fromFile.Describe();
    const std::string header = ReadFile(out / "Integration.GetSaleUpdates.h");
    EXPECT_TRUE(Has(header, "Total Excluding Tax") || Has(header, "TotalExcludingTax")) << header;
}

TEST_F(LearnedSets, NothingRunsWithoutTheOptionAndTheOptionNeedsALiveRunThatMayWrite)
{
    const ProcessResult plain = Live({"--project", m_project.string(), "--all", "--snapshot", m_snapshot.string()});
    EXPECT_EQ(plain.exitCode, 0) << plain.Describe();
    EXPECT_TRUE(RunBatches().empty());
    EXPECT_FALSE(Has(ReadFile(m_snapshot), "resultSetsFrom"));

    const struct {
        const char* name;
        std::vector<std::string> args;
        const char* error;
    } refused[] = {
        {"under --check", {"--project", m_project.string(), "--all", "--run-to-describe", "--check"}, "--check"},
        {"for a listing of outputs",
         {"--project", m_project.string(), "--all", "--run-to-describe", "--list-outputs"}, "--list-outputs"},
        {"a procedure the run does not choose",
         {"--project", m_project.string(), "--procedure", "CustOrdersDetail", "--run-to-describe"},
         "runToDescribe in the project file names Integration.GetSaleUpdates, which this run does not choose"},
    };
    for (const auto& c : refused) {
        m_endpoint->ClearBatches();
        const ProcessResult r = Live(c.args);
        EXPECT_EQ(r.exitCode, 2) << c.name << ": " << r.Describe();
        EXPECT_TRUE(Has(r.err, c.error)) << c.name << ": " << r.err;
        EXPECT_TRUE(RunBatches().empty()) << c.name;
    }
    const ProcessResult fromFile = RunProcess(TOLVANE_GEN, {"--from", m_snapshot.string(), "--all", "--fmtonly"});
    EXPECT_EQ(fromFile.exitCode, 2) << fromFile.Describe();
    EXPECT_TRUE(Has(fromFile.err, "--fmtonly asks the server: give --dsn")) << fromFile.err;
}

TEST_F(LearnedSets, FmtonlyGivesBranchFreeProceduresAllTheirSetsAndSuggestsTheOthers)
{
    const ProcessResult r = Live({"--fmtonly", "--all", "--snapshot", m_snapshot.string()});
    EXPECT_EQ(r.exitCode, 0) << r.Describe();
    const std::string snapshot = ReadFile(m_snapshot);
    const nlohmann::json lines = Entry(snapshot, "Sales", "GetOrderWithLines");
    EXPECT_EQ(lines.value("resultSetsFrom", ""), "fmtonly");
    EXPECT_EQ(ColumnNames(lines.at("resultColumns")),
              (std::vector<std::string>{"OrderID", "CustomerID", "OrderDate", "ExpectedDeliveryDate"}));
    ASSERT_EQ(lines.at("furtherResultSets").size(), 1u) << lines.dump();
    EXPECT_EQ(ColumnNames(lines.at("furtherResultSets").at(0)),
              (std::vector<std::string>{"OrderLineID", "StockItemID", "Description", "Quantity", "UnitPrice"}));
    // One set, described already: FMTONLY adds nothing, and the entry keeps its bytes.
    EXPECT_FALSE(Entry(snapshot, "dbo", "CustOrdersDetail").contains("resultSetsFrom"));
    EXPECT_FALSE(Entry(snapshot, "dbo", "BranchesAndLoop").contains("resultSetsFrom"));
    EXPECT_TRUE(Has(r.err, "Sales.GetOrderWithLines: 2 result sets from FMTONLY\n")) << r.err;
    EXPECT_TRUE(Has(r.err, "BranchesAndLoop: has IF, WHILE, GOTO or TRY: FMTONLY's 3 result sets are not always those "
                           "a run returns, so none are used; declare them in the project file if they are right: "
                           "\"resultSets\": {\"BranchesAndLoop\":[[{\"name\":\"a\"")) << r.err;
    EXPECT_TRUE(Has(r.err, "FmtOnlyTrick: not probed with FMTONLY: its definition mentions FMTONLY")) << r.err;
    EXPECT_TRUE(Has(r.err, "EncryptedTotals: not probed with FMTONLY: its definition cannot be read")) << r.err;
    // The trick was never probed: nothing ran it.
    for (const std::string& batch : m_endpoint->Batches())
        EXPECT_FALSE(Has(batch, "FMTONLY ON; exec [dbo].[FmtOnlyTrick]")) << batch;

    // From the snapshot, with no server: the wrapper reads the second set too.
    m_endpoint.reset();
    const fs::path out = m_dir / "out";
    const ProcessResult fromFile =
        RunProcess(TOLVANE_GEN, {"--from", m_snapshot.string(), "--procedure", "Sales.GetOrderWithLines", "--out",
                                 out.string()});
    EXPECT_EQ(fromFile.exitCode, 0) << fromFile.Describe();
    const std::string header = ReadFile(out / "Sales.GetOrderWithLines.h");
    EXPECT_TRUE(Has(header, "OrderLineID")) << header;
}

}  // namespace
}  // namespace tolvane::test
