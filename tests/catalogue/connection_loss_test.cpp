// A live run against a server that drops a connection, limits sessions, goes away or breaks
// off the listing: what tolvane-gen writes, and what it leaves as it was.

#include "LiveCatalogue.h"

#include "support/RunProcess.h"

namespace tolvane::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kCutOff = "usp_Proc120";

// Forty procedures, each described through sp_describe_first_result_set.
std::string FortyProcedures()
{
    std::string list = "[";
    for (int i = 0; i < 40; ++i) {
        list += (i ? "," : "") + std::string(R"({"name": "usp_Proc)") + std::to_string(100 + i) +
                R"j(", "parameters": [{"name": "@Id", "type": "int"}, {"name": "@Note", "type": "varchar(20)", "output": true}],
                  "resultColumns": [{"name": "Value)j" + std::to_string(i) + R"j(", "type": "int"}, {"name": "Extra", "type": "nvarchar(30)"}]})j";
    }
    return list + "]";
}

struct SnapshotRun {
    ProcessResult process;
    std::string snapshot;  // the snapshot file's bytes afterwards; empty when there is none
};

// tolvane-gen --snapshot over `jobs` connections into a file that holds `before` (if any),
// with the describing's own options (the per-procedure path, a batch size).
SnapshotRun Snapshot(const TempDir& dir, const std::string& jobs, const std::string& before = {},
                     const std::vector<std::string>& path = {})
{
    const fs::path file = dir / ("snapshot-" + jobs + ".json");
    fs::remove(file);
    if (!before.empty())
        WriteFile(file, before);
    std::vector<std::string> args = {"--dsn", "Test", "--login", kLogin, "--password-env", "TOLVANE_TEST_PASSWORD",
                                     "--jobs", jobs, "--snapshot", file.string(), "--force"};
    args.insert(args.end(), path.begin(), path.end());
    SnapshotRun run{RunProcess(TOLVANE_GEN, args, WithEnv("TOLVANE_TEST_PASSWORD", kPassword)), {}};
    if (fs::exists(file))
        run.snapshot = ReadFile(file);
    return run;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Each case on the per-procedure path and in batches, a batch of ten and the default; the
// undisturbed snapshot is the per-procedure path's.
class ConnectionLoss : public ::testing::TestWithParam<std::vector<std::string>> {
protected:
    SnapshotRun Snapshot(const TempDir& dir, const std::string& jobs, const std::string& before = {})
    {
        return tolvane::test::Snapshot(dir, jobs, before, GetParam());
    }

    void SetUp() override
    {
        m_fixture = WriteFixture(m_dir, FortyProcedures());
        TestEndpoint endpoint(m_fixture);
        const SnapshotRun undisturbed = tolvane::test::Snapshot(m_dir, "1", {}, {"--per-procedure"});
        ASSERT_EQ(undisturbed.process.exitCode, 0) << undisturbed.process.Describe();
        ASSERT_NE(undisturbed.snapshot.find("\"Value39\""), std::string::npos);
        m_undisturbed = undisturbed.snapshot;
    }

    TempDir m_dir;
    std::string m_fixture;
    std::string m_undisturbed;
};

const char* const kJobs[] = {"1", "8", "32"};

TEST_P(ConnectionLoss, ADroppedConnectionOrALimitOnSessionsChangesNoByteOfTheSnapshot)
{
    struct Case {
        const char* what;
        EndpointOptions options;
    };
    EndpointOptions dropped;
    dropped.dropDescribing = kCutOff;
    EndpointOptions refused;
    refused.sessionLimit = 2;
    EndpointOptions killed = refused;
    killed.closeExtraSessions = true;
    EndpointOptions droppedUnderALimit = dropped;
    droppedUnderALimit.sessionLimit = 2;
    for (const Case& test : {Case{"one connection dropped in a description", dropped},
                             Case{"sessions beyond two refused at login", refused},
                             Case{"sessions beyond two closed after login", killed},
                             Case{"a dropped connection under a limit of two sessions", droppedUnderALimit}}) {
        for (const char* jobs : kJobs) {
            SCOPED_TRACE(std::string(test.what) + ", --jobs " + jobs);
            TestEndpoint endpoint(m_fixture, test.options);
            const SnapshotRun run = Snapshot(m_dir, jobs);
            EXPECT_EQ(run.process.exitCode, 0) << run.process.Describe();
            EXPECT_EQ(run.process.err, "");
            EXPECT_TRUE(run.snapshot == m_undisturbed) << run.snapshot;
            if (!test.options.dropDescribing.empty()) {
                // The description that was cut off was sent again, on a connection of its own.
                int described = 0;
                for (const std::string& batch : endpoint.Batches())
                    described += batch.find("sp_describe_first_result_set N'exec [dbo].[usp_Proc120]") != std::string::npos;
                EXPECT_EQ(described, 2);
            }
        }
    }
}

TEST_P(ConnectionLoss, ADescriptionCutOffTwiceFailsAloneAndTheOthersGoOn)
{
    EndpointOptions options;
    options.dropDescribing = kCutOff;
    options.drops = 2;
    std::string first;
    for (const char* jobs : kJobs) {
        SCOPED_TRACE(std::string("--jobs ") + jobs);
        TestEndpoint endpoint(m_fixture, options);
        const SnapshotRun run = Snapshot(m_dir, jobs);
        EXPECT_EQ(run.process.exitCode, 1) << run.process.Describe();
        // FreeTDS reports the end of the stream as a warning state with its own number.
        const std::vector<std::string> errors = Lines(run.process.err);
        ASSERT_EQ(errors.size(), 1u) << run.process.err;
        EXPECT_EQ(errors[0].rfind("tolvane-gen: usp_Proc120: sp_describe_first_result_set failed: [01000] (20017) ", 0), 0u)
            << errors[0];
        // Each of the others is described as in the undisturbed run; this one records its failure.
        const std::size_t entry = run.snapshot.find("\"name\": \"usp_Proc120\"");
        ASSERT_NE(entry, std::string::npos) << run.snapshot;
        EXPECT_NE(run.snapshot.find("\"error\": \"sp_describe_first_result_set failed: [01000] (20017)"),
                  std::string::npos);
        EXPECT_EQ(run.snapshot.substr(0, entry), m_undisturbed.substr(0, entry));
        const std::string next = "\"name\": \"usp_Proc121\"";
        ASSERT_NE(run.snapshot.find(next), std::string::npos);
        EXPECT_EQ(run.snapshot.substr(run.snapshot.find(next)), m_undisturbed.substr(m_undisturbed.find(next)));
        if (first.empty())
            first = run.snapshot;
        EXPECT_TRUE(run.snapshot == first);
    }
}

TEST_P(ConnectionLoss, AServerThatStaysAwayEndsTheRunWithOneMessageAndKeepsTheOldSnapshot)
{
    EndpointOptions options;
    options.dropDescribing = kCutOff;
    options.awayAfterDrop = true;
    const std::string before = "{\"an old snapshot\": true}\n";
    for (const char* jobs : kJobs) {
        SCOPED_TRACE(std::string("--jobs ") + jobs);
        TestEndpoint endpoint(m_fixture, options);
        const SnapshotRun run = Snapshot(m_dir, jobs, before);
        EXPECT_EQ(run.process.exitCode, 1) << run.process.Describe();
        const std::vector<std::string> errors = Lines(run.process.err);
        ASSERT_EQ(errors.size(), 1u) << run.process.err;
        EXPECT_EQ(errors[0].rfind("tolvane-gen: the connection to the server was lost and could not be reopened; ", 0), 0u)
            << errors[0];
        // The driver's reason for the last attempt: it could not connect.
        EXPECT_NE(errors[0].find(" procedures were not described: [08"), std::string::npos) << errors[0];
        EXPECT_EQ(run.snapshot, before);
    }
}

TEST_P(ConnectionLoss, AListingBrokenOffOrFailedUsesNoNameAndKeepsTheOldSnapshot)
{
    const std::string before = "{\"an old snapshot\": true}\n";
    for (const int rows : {0, 25}) {
        SCOPED_TRACE("listing broken off after " + std::to_string(rows) + " rows");
        EndpointOptions options;
        options.breakListingAfter = rows;
        TestEndpoint endpoint(m_fixture, options);
        const SnapshotRun run = Snapshot(m_dir, "4", before);
        EXPECT_EQ(run.process.exitCode, 1) << run.process.Describe();
        EXPECT_EQ(run.snapshot, before);
        const std::vector<std::string> errors = Lines(run.process.err);
        ASSERT_EQ(errors.size(), 2u) << run.process.err;
        EXPECT_EQ(errors[0], "tolvane-gen: the procedure list could not be read to its end");
        // The driver's words for the dropped connection.
        EXPECT_NE(errors[1].find("(20017)"), std::string::npos) << errors[1];

        // A procedure the listing did not reach is no usage error: the server failed.
        const fs::path out = m_dir / "out";
        const ProcessResult one = RunProcess(TOLVANE_GEN,
                                             {"--dsn", "Test", "--login", kLogin, "--password-env", "TOLVANE_TEST_PASSWORD",
                                              "--procedure", "usp_Proc139", "--out", out.string()},
                                             WithEnv("TOLVANE_TEST_PASSWORD", kPassword));
        EXPECT_EQ(one.exitCode, 1) << one.Describe();
        EXPECT_EQ(one.err.find("no procedure named"), std::string::npos) << one.err;
        EXPECT_NE(one.err.find("the procedure list could not be read to its end"), std::string::npos) << one.err;
        EXPECT_FALSE(fs::exists(out / "usp_Proc139.h"));
        // Nor is a part of the list shown as the whole.
        const ProcessResult listed = RunProcess(TOLVANE_GEN,
                                                {"--dsn", "Test", "--login", kLogin, "--password-env", "TOLVANE_TEST_PASSWORD", "--list"},
                                                WithEnv("TOLVANE_TEST_PASSWORD", kPassword));
        EXPECT_EQ(listed.exitCode, 1) << listed.Describe();
        EXPECT_EQ(listed.out, "");
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, ConnectionLoss,
                         ::testing::Values(std::vector<std::string>{"--per-procedure"}, std::vector<std::string>{},
                                           std::vector<std::string>{"--batch-size", "10"}),
                         [](const ::testing::TestParamInfo<std::vector<std::string>>& info) {
                             return info.param.empty() ? std::string("Batched")
                                    : info.param.size() == 1 ? std::string("PerProcedure") : std::string("BatchesOfTen");
                         });

}  // namespace
}  // namespace tolvane::test
