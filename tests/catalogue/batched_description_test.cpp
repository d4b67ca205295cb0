// Describing in batches ends with the description the per-procedure path gives every
// procedure: the same files, snapshot, reports and exit code, whatever fails where.

#include "LiveCatalogue.h"

#include "support/RunProcess.h"

#include <algorithm>

namespace tolvane::test {
namespace {

namespace fs = std::filesystem;

std::string Procedure(const std::string& owner, const std::string& name, int parameters, int columns,
                      const std::string& extra = {})
{
    std::string text = R"({"owner": ")" + owner + R"(", "name": ")" + name + R"(", "parameters": [)";
    static const char* const kTypes[] = {"int", "nvarchar(40)", "decimal(18,2)", "datetime", "varchar(max)", "bit"};
    for (int i = 0; i < parameters; ++i)
        text += std::string(i ? ", " : "") + R"({"name": "@P)" + std::to_string(i) + R"(", "type": ")" +
                kTypes[(i + name.size()) % 6] + "\"" + (i % 4 == 3 ? R"(, "output": true)" : "") + "}";
    text += R"(], "resultColumns": [)";
    for (int i = 0; i < columns; ++i)
        text += std::string(i ? ", " : "") + R"({"name": "C)" + std::to_string(i) + R"(", "type": ")" +
                kTypes[(i + 2 * name.size()) % 6] + "\"}";
    return text + "]" + (extra.empty() ? "" : ", " + extra) + "}";
}

// Owners with many procedures (asked about whole) and with few (asked about each), an owner
// whose name holds LIKE wildcards beside one its pattern would match, names that need quoting,
// and procedures the server cannot describe or refuses to.
std::string MixedCatalogue()
{
    std::vector<std::string> list;
    for (int i = 0; i < 30; ++i) {
        std::string extra;
        if (i == 4)
            extra = R"("body": {"tempTable": "SELECT * FROM #Work"})";
        if (i == 11)
            extra = R"j("body": {"dynamicSql": "EXEC (@sql)"})j";
        if (i == 17)
            extra = R"("describeError": "permissionDenied")";
        if (i == 23)
            extra = R"("body": {"missingObject": "dbo.Gone"})";
        list.push_back(Procedure("dbo", "usp_Item" + std::to_string(100 + i), i % 13, i % 11, extra));
    }
    for (int i = 0; i < 9; ++i)
        list.push_back(Procedure("my_app", "Get_" + std::to_string(i), i, 3));
    for (int i = 0; i < 8; ++i)
        list.push_back(Procedure("myXapp", "Get_" + std::to_string(i), 8 - i, 2));
    list.push_back(Procedure("reporting", "O'Brien [Report]", 2, 2));
    list.push_back(Procedure("reporting", "Отчёт", 1, 1));
    list.push_back(Procedure("reporting", "50% off", 0, 0));
    list.push_back(Procedure("dbo", "usp_Empty", 0, 0));
    std::string text = "[";
    for (std::size_t i = 0; i < list.size(); ++i)
        text += (i ? ", " : "") + list[i];
    return text + "]";
}

using Outcome = LiveOutcome;

// One run with the describing's options; `what`: --all, --snapshot or --check words.
Outcome RunGen(const TempDir& dir, const std::vector<std::string>& path, const std::vector<std::string>& what,
            const std::string& name)
{
    const fs::path out = dir / ("out-" + name);
    const fs::path snapshot = dir / ("snapshot-" + name + ".json");
    fs::remove_all(out);
    fs::remove(snapshot);
    std::vector<std::string> options = {"--out", out.string()};
    options.insert(options.end(), path.begin(), path.end());
    options.insert(options.end(), what.begin(), what.end());
    return RunLiveGeneration(out, snapshot, options);
}

void ExpectSame(const Outcome& batched, const Outcome& alone)
{
    EXPECT_EQ(batched.run.exitCode, alone.run.exitCode) << batched.run.Describe();
    EXPECT_EQ(batched.run.out, alone.run.out);
    EXPECT_EQ(batched.run.err, alone.run.err);
    EXPECT_TRUE(batched.files == alone.files);
    EXPECT_TRUE(batched.snapshot == alone.snapshot) << batched.snapshot << "\n---\n" << alone.snapshot;
}

const std::vector<std::string> kPerProcedure = {"--per-procedure"};

TEST(BatchedDescription, GivesThePerProcedureBytesOnAMixedCatalogue)
{
    TempDir dir;
    TestEndpoint endpoint(WriteFixture(dir, MixedCatalogue()));
    const std::vector<std::vector<std::string>> paths = {
        {}, {"--jobs", "1"}, {"--batch-size", "1"}, {"--batch-size", "7", "--jobs", "3"}, {"--jobs", "16"}};
    for (const std::vector<std::string>& what :
         {std::vector<std::string>{"--all"}, {"--snapshot", "{snapshot}"}, {"--all", "--check"}}) {
        SCOPED_TRACE(what.back());
        endpoint.ClearBatches();
        const Outcome alone = RunGen(dir, kPerProcedure, what, "alone");
        const std::size_t aloneCommands = endpoint.Batches().size();
        if (what.back() == "{snapshot}") {
            // Every kind of procedure is there; the refused describes fail (exit 1), those
            // whose columns the server cannot determine are reported only.
            EXPECT_EQ(alone.run.exitCode, 1) << alone.run.Describe();
            EXPECT_NE(alone.run.err.find("usp_Item104: result columns could not be determined: "), std::string::npos);
            EXPECT_NE(alone.run.err.find("usp_Item117: sp_describe_first_result_set failed: [42000] (229)"),
                      std::string::npos);
            for (const char* name : {"\"usp_Item104\"", "\"Get_8\"", "\"O'Brien [Report]\"", "\"Отчёт\"", "\"C9\""})
                EXPECT_NE(alone.snapshot.find(name), std::string::npos) << name;
        }
        for (const std::vector<std::string>& path : paths) {
            SCOPED_TRACE(path.empty() ? std::string("defaults") : path[0] + " " + path[1]);
            endpoint.ClearBatches();
            ExpectSame(RunGen(dir, path, what, "batched"), alone);
            const std::vector<std::string> batches = endpoint.Batches();
            // No NOEXEC probe on this path, and far fewer commands than five per procedure.
            for (const std::string& batch : batches)
                EXPECT_EQ(batch.find("NOEXEC"), std::string::npos) << batch;
            if (path.empty())
                EXPECT_LT(batches.size() * 4, aloneCommands) << batches.size() << " against " << aloneCommands;
        }
    }
    // The owners with many chosen procedures were asked about whole, with their wildcards
    // escaped; the one with three, procedure by procedure.
    endpoint.ClearBatches();
    RunGen(dir, {}, {"--snapshot", "{snapshot}"}, "batched");
    const std::vector<std::string> batches = endpoint.Batches();
    ASSERT_GE(batches.size(), 3u);
    EXPECT_EQ(batches[2], "EXEC sp_describe_first_result_set N'SET NOCOUNT ON'; "
                          "EXEC sp_sproc_columns @procedure_name = N'%', @procedure_owner = N'dbo'; "
                          "EXEC sp_sproc_columns @procedure_name = N'%', @procedure_owner = N'myXapp'; "
                          "EXEC sp_sproc_columns @procedure_name = N'%', @procedure_owner = N'my[_]app'");
    EXPECT_EQ(std::count_if(batches.begin(), batches.end(),
                            [](const std::string& b) { return b.rfind("sp_sproc_columns N'", 0) == 0; }),
              3);
}

// Nine procedures in batches of three: the one that fails is first in the first batch, in the
// middle of the second, last in the third.
std::string NineWithFailures(const std::string& failure)
{
    std::string text = "[";
    for (int i = 1; i <= 9; ++i)
        text += std::string(i > 1 ? ", " : "") +
                Procedure("dbo", "P" + std::to_string(i), i % 4, 2 + i % 3, i == 1 || i == 5 || i == 9 ? failure : "");
    return text + "]";
}

TEST(BatchedDescription, AFailureFirstInTheMiddleOrLastOfABatchIsThatProceduresAlone)
{
    struct Case {
        const char* what;
        std::string failure;
        // Asked again alone: a deadlock victim and the rest of its batch; after an error
        // that ends the batch and the connection, the rest of the batch (P9's error came as
        // its batch's last answer, as one that ends nothing would).
        std::vector<std::string> alone;
    };
    const Case cases[] = {
        {"not describable", R"("body": {"tempTable": "SELECT * FROM #Work"})", {}},
        {"missing object, two errors", R"("body": {"missingObject": "dbo.Gone"})", {}},
        {"permission denied", R"("describeError": "permissionDenied")", {}},
        {"deadlock victim", R"("describeError": "deadlock")", {"P1", "P2", "P3", "P5", "P6", "P9"}},
        {"severity 20, connection closed",
         R"("describeFails": {"number": 211, "severity": 23, "message": "Possible schema corruption. Run DBCC CHECKCATALOG."})",
         {"P1", "P2", "P3", "P5", "P6"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        TempDir dir;
        TestEndpoint endpoint(WriteFixture(dir, NineWithFailures(test.failure)));
        for (const char* jobs : {"1", "3"}) {
            SCOPED_TRACE(std::string("--jobs ") + jobs);
            const std::vector<std::string> what = {"--snapshot", "{snapshot}"};
            const Outcome alone = RunGen(dir, {"--per-procedure", "--jobs", jobs}, what, "alone");
            endpoint.ClearBatches();
            const Outcome batched = RunGen(dir, {"--batch-size", "3", "--jobs", jobs}, what, "batched");
            ExpectSame(batched, alone);
            // The others' descriptions are there, whatever happened to P1, P5 and P9.
            for (const char* name : {"\"P2\"", "\"P4\"", "\"P6\"", "\"P8\""}) {
                const std::size_t at = batched.snapshot.find(name);
                ASSERT_NE(at, std::string::npos) << name;
                EXPECT_EQ(batched.snapshot.substr(at, 400).find("\"error\""), std::string::npos);
            }
            const std::vector<std::string> batches = endpoint.Batches();
            int describeBatches = 0;
            std::vector<std::string> alonePaths;
            for (const std::string& batch : batches) {
                describeBatches += batch.find("; EXEC sp_describe_first_result_set N'exec [dbo].[P") != std::string::npos;
                if (batch.rfind("sp_sproc_columns N'P", 0) == 0)
                    alonePaths.push_back(batch.substr(19, 2));
            }
            EXPECT_EQ(describeBatches, 3);
            // Where an error was its statement's answer only, nothing was asked again.
            std::sort(alonePaths.begin(), alonePaths.end());
            alonePaths.erase(std::unique(alonePaths.begin(), alonePaths.end()), alonePaths.end());
            EXPECT_EQ(alonePaths, test.alone);
            if (test.alone.empty())
                EXPECT_EQ(batches.size(), 6u);  // shipped procedures, list, parameters, three batches
        }
    }
}

TEST(BatchedDescription, AFailedParameterQueryOfAllOwnersFallsBackToEachProceduresOwn)
{
    TempDir dir;
    // One procedure's parameter query fails: the query about all of dbo fails with it.
    std::string list = NineWithFailures("");
    list.insert(list.size() - 1, ", " + Procedure("dbo", "P7b", 1, 1, R"("parameterQueryFails": true)"));
    TestEndpoint endpoint(WriteFixture(dir, list));
    const std::vector<std::string> what = {"--snapshot", "{snapshot}"};
    const Outcome alone = RunGen(dir, kPerProcedure, what, "alone");
    EXPECT_EQ(alone.run.exitCode, 1);
    EXPECT_NE(alone.run.err.find("P7b: sp_sproc_columns failed: "), std::string::npos) << alone.run.err;
    endpoint.ClearBatches();
    ExpectSame(RunGen(dir, {"--batch-size", "4"}, what, "batched"), alone);
    const std::vector<std::string> batches = endpoint.Batches();
    EXPECT_EQ(std::count_if(batches.begin(), batches.end(),
                            [](const std::string& b) { return b.rfind("sp_sproc_columns N'", 0) == 0; }),
              10 + 1);  // each procedure's own query, P7b's again on its per-procedure path
}

TEST(BatchedDescription, ABatchSizeOutsideOneToAThousandIsAUsageError)
{
    for (const char* size : {"0", "1001", "-3", "many"}) {
        SCOPED_TRACE(size);
        const ProcessResult run =
            RunProcess(TOLVANE_GEN, {"--dsn", "Nowhere", "--all", "--batch-size", size}, ProcessOptions{});
        EXPECT_EQ(run.exitCode, 2) << run.Describe();
        EXPECT_NE(run.err.find("--batch-size"), std::string::npos) << run.err;
    }
}

}  // namespace
}  // namespace tolvane::test
