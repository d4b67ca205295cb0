// Describing over several connections gives what one connection gives: the
// same files, reports, snapshot and messages, in the same order.

#include "LiveCatalogue.h"

#include "support/RunProcess.h"

#include <set>

namespace tolvane::test {
namespace {

namespace fs = std::filesystem;

// Forty procedures; the twenty-first cannot be described.
std::string ManyProcedures(int failing)
{
    std::string list = "[";
    for (int i = 0; i < 40; ++i) {
        list += (i ? "," : "") + std::string(R"({"name": "usp_Proc)") + std::to_string(100 + i) +
                R"j(", "parameters": [{"name": "@Id", "type": "int"}, {"name": "@Note", "type": "varchar(20)", "output": true}],
                  "resultColumns": [{"name": "Value)j" + std::to_string(i) + R"(", "type": "int"}])" +
                (i == failing ? R"(, "parameterQueryFails": true)" : "") + "}";
    }
    return list + "]";
}

using Outcome = LiveOutcome;

Outcome Describe(const std::string& jobs, const std::vector<std::string>& what, const TempDir& dir)
{
    const fs::path out = dir / ("out-" + jobs);
    std::vector<std::string> options = {"--jobs", jobs, "--out", out.string()};
    options.insert(options.end(), what.begin(), what.end());
    return RunLiveGeneration(out, dir / ("snapshot-" + jobs + ".json"), options);
}

TEST(ParallelDescription, GivesTheBytesAndOrderOfOneConnectionEvenWhenOneFails)
{
    TempDir dir;
    EndpointOptions options;
    options.delayMs = 2;
    TestEndpoint endpoint(WriteFixture(dir, ManyProcedures(20)), options);

    for (const std::vector<std::string>& what :
         {std::vector<std::string>{"--all"}, {"--snapshot", "{snapshot}"}, {"--all", "--check"}}) {
        SCOPED_TRACE(what.front() + (what.size() > 1 ? " " + what[1] : ""));
        const Outcome serial = Describe("1", what, dir);
        const Outcome parallel = Describe("6", what, dir);
        EXPECT_EQ(serial.run.exitCode, 1) << serial.run.Describe();
        EXPECT_NE(serial.run.err.find("usp_Proc120: sp_sproc_columns failed"), std::string::npos) << serial.run.err;
        EXPECT_EQ(parallel.run.exitCode, serial.run.exitCode);
        EXPECT_EQ(parallel.run.out, serial.run.out);
        EXPECT_EQ(parallel.run.err, serial.run.err);
        EXPECT_EQ(parallel.files, serial.files);
        EXPECT_EQ(parallel.snapshot, serial.snapshot);
    }
    // Every description after the failed one went through: the last procedure is there.
    const Outcome all = Describe("4", {"--snapshot", "{snapshot}"}, dir);
    EXPECT_NE(all.snapshot.find("\"Value39\""), std::string::npos);
}

TEST(ParallelDescription, UsesSeveralConnectionsEachRunningADescriptionInOrder)
{
    TempDir dir;
    // However fast the first connections are, no description is answered before all four are
    // in, so each of them gets one.
    EndpointOptions options;
    options.holdDescriptionsUntilSessions = 4;
    TestEndpoint endpoint(WriteFixture(dir, ManyProcedures(-1)), options);
    const Outcome run = Describe("4", {"--snapshot", "{snapshot}", "--per-procedure"}, dir);
    ASSERT_EQ(run.run.exitCode, 0) << run.run.Describe();
    // Each connection's own batches: a description's commands follow one another on it.
    std::map<std::string, std::vector<std::string>> byConnection;
    std::ifstream log(fs::path(endpoint.ConfigDir()) / "batches.log");
    for (std::string line; std::getline(log, line);) {
        const std::size_t at = line.find("\"conn\": ");
        const std::optional<std::string> sql = detail::SqlOfLogLine(line);
        if (at != std::string::npos && sql)
            byConnection[line.substr(at + 8, line.find(',', at) - at - 8)].push_back(*sql);
    }
    int describing = 0;
    for (const auto& [connection, batches] : byConnection) {
        for (std::size_t i = 0; i < batches.size(); ++i) {
            if (batches[i].rfind("sp_sproc_columns", 0) != 0)
                continue;
            ++describing;
            ASSERT_LT(i + 1, batches.size());
            EXPECT_EQ(batches[i + 1], "SET NOEXEC ON") << "connection " << connection;
        }
    }
    EXPECT_EQ(describing, 40);
    EXPECT_GE(byConnection.size(), 4u);
}

TEST(ParallelDescription, InBatchesSendsTheParametersOnceAndAShareOfTheResultSetsPerConnection)
{
    TempDir dir;
    // The parameter query waits until all four connections are in: they are opened meanwhile.
    EndpointOptions options;
    options.holdDescriptionsUntilSessions = 4;
    TestEndpoint endpoint(WriteFixture(dir, ManyProcedures(-1)), options);
    const Outcome run = Describe("4", {"--snapshot", "{snapshot}"}, dir);
    ASSERT_EQ(run.run.exitCode, 0) << run.run.Describe();
    const std::vector<std::string> batches = endpoint.Batches();
    // The shipped procedures, the listing, the owner's parameters, and four batches of ten.
    ASSERT_EQ(batches.size(), 7u);
    EXPECT_NE(batches[2].find("; EXEC sp_sproc_columns @procedure_name = N'%', @procedure_owner = N'dbo'"),
              std::string::npos) << batches[2];
    std::set<std::string> described;
    for (std::size_t i = 3; i < batches.size(); ++i) {
        EXPECT_EQ(batches[i].rfind("EXEC sp_describe_first_result_set N'SET NOCOUNT ON'; ", 0), 0u);
        for (std::size_t at = 0; (at = batches[i].find("N'exec [dbo].[", at)) != std::string::npos; ++at)
            described.insert(batches[i].substr(at + 14, 11));
    }
    EXPECT_EQ(described.size(), 40u);
}

TEST(LiveChoice, PatternsAndOwnersChooseFromTheServersList)
{
    TempDir dir;
    TestEndpoint endpoint(FixturePath("owners.json"));
    const auto run = [&](std::vector<std::string> args) {
        args.insert(args.begin(), {"--dsn", "Owners", "--login", kLogin, "--password-env", "TOLVANE_TEST_PASSWORD"});
        return RunProcess(TOLVANE_GEN, args, WithEnv("TOLVANE_TEST_PASSWORD", kPassword));
    };
    const ProcessResult listed = run({"--list", "--owner", "REPORTING"});
    ASSERT_EQ(listed.exitCode, 0) << listed.Describe();
    EXPECT_EQ(listed.out, "reporting.Order Totals\nreporting.OrderSummary\n");

    const ProcessResult patterns = run({"--list", "--include", "*order*", "--exclude", "reporting.*"});
    ASSERT_EQ(patterns.exitCode, 0) << patterns.Describe();
    EXPECT_EQ(patterns.out, "Archive]Orders\nGet_Order\nGetXOrder\nOrder Totals\n");

    // The server's own procedures are left out by --all, taken by a pattern that names them.
    const fs::path out = dir / "out";
    const ProcessResult all = run({"--all", "--exclude", "*order*", "--out", out.string()});
    ASSERT_EQ(all.exitCode, 0) << all.Describe();
    EXPECT_EQ(ListTree(out).count("sys.sp_help.h"), 0u);
    const ProcessResult system = run({"--include", "sys.sp_h*", "--check", "--out", out.string()});
    EXPECT_EQ(system.exitCode, 1) << system.Describe();
    EXPECT_NE(system.out.find("would be created: " + out.string() + "/sys.sp_help.h\n"), std::string::npos)
        << system.out;
}

TEST(LiveProject, AProjectFileDrivesGenerationAndTheCheck)
{
    TempDir dir;
    TestEndpoint endpoint(FixturePath("owners.json"));
    WriteFile(dir / "tolvane.json", std::string(R"({"dsn": "Owners", "login": ")") + kLogin +
                                        R"(", "passwordEnv": "TOLVANE_TEST_PASSWORD", "out": "gen",
                                            "include": ["reporting.*"]})");
    ProcessOptions options = WithEnv("TOLVANE_TEST_PASSWORD", kPassword);
    options.workingDir = dir.path().string();
    const ProcessResult before = RunProcess(TOLVANE_GEN, {"--check"}, options);
    EXPECT_EQ(before.exitCode, 1) << before.Describe();
    EXPECT_EQ(before.out, "would be created: gen/reporting.OrderTotals.h\nwould be created: gen/reporting.OrderTotals.cpp\n"
                          "would be created: gen/reporting.OrderSummary.h\nwould be created: gen/reporting.OrderSummary.cpp\n");
    EXPECT_FALSE(fs::exists(dir / "gen"));

    const ProcessResult generated = RunProcess(TOLVANE_GEN, {"--jobs", "2"}, options);
    ASSERT_EQ(generated.exitCode, 0) << generated.Describe();
    const ProcessResult after = RunProcess(TOLVANE_GEN, {"--check"}, options);
    EXPECT_EQ(after.exitCode, 0) << after.Describe();
    EXPECT_EQ(after.out, "");
}

}  // namespace
}  // namespace tolvane::test
