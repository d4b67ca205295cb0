// A live run whose output folder takes no more files: it stops describing
// once the first write finds no room, and ends with the one summary.

#include "LiveCatalogue.h"

#include "support/RunProcess.h"

#include <set>

namespace tolvane::test {
namespace {

namespace fs = std::filesystem;

// More than the describing runs ahead of the files (a window of a few dozen
// per connection), so that stopping shows however fast the writes fail.
constexpr int kProcedures = 300;

std::string Procedures()
{
    std::string list = "[";
    for (int i = 0; i < kProcedures; ++i)
        list += (i ? "," : "") + std::string(R"({"name": "usp_Full)") + std::to_string(100 + i) +
                R"(", "parameters": [{"name": "@Id", "type": "int"}], "resultColumns": [{"name": "Value", "type": "int"}]})";
    return list + "]";
}

TEST(FullDiskLive, StopsDescribingAndCountsEveryProcedureInTheSummary)
{
    TempDir dir;
    const std::string fixture = WriteFixture(dir, Procedures());
    for (const char* jobs : {"1", "8"}) {
        SCOPED_TRACE(std::string("--jobs ") + jobs);
        TestEndpoint endpoint(fixture);
        const fs::path out = dir / (std::string("out-") + jobs);
        ProcessOptions options = WithEnv("TOLVANE_TEST_PASSWORD", kPassword);
        // No file fits under the limit: every write fails with EFBIG.
        options.fileSizeLimit = 100;
        const ProcessResult run = RunProcess(TOLVANE_GEN, {"--dsn", "Test", "--login", kLogin, "--password-env",
                                                           "TOLVANE_TEST_PASSWORD", "--jobs", jobs, "--all",
                                                           "--out", out.string()},
                                             options);
        EXPECT_EQ(run.exitCode, 1) << run.Describe();
        EXPECT_EQ(run.err, "tolvane-gen: 0 procedures written, " + std::to_string(kProcedures) +
                               " not written: File too large\n");
        int described = 0;
        for (const std::string& batch : endpoint.Batches())
            described += batch.rfind("sp_sproc_columns", 0) == 0;
        // Describing every procedure for files that cannot be written is the fault.
        EXPECT_LT(described, kProcedures / 2) << described << " procedures were described";
        EXPECT_TRUE(!fs::exists(out) || fs::is_empty(out));
    }
}

// A snapshot that cannot be written stops the describing at its first
// failed write and says why, as the files do.
TEST(FullDiskLive, ASnapshotThatCannotBeWrittenStopsDescribingWithTheSystemsReason)
{
    TempDir dir;
    const std::string fixture = WriteFixture(dir, Procedures());
    for (const char* path : {"--batch-size", "--per-procedure"}) {
        SCOPED_TRACE(path);
        TestEndpoint endpoint(fixture);
        const fs::path snapshot = dir / "snapshot" / "sales.json";
        fs::remove_all(dir / "snapshot");
        fs::create_directories(dir / "snapshot");
        ProcessOptions options = WithEnv("TOLVANE_TEST_PASSWORD", kPassword);
        // The first few entries fit, the rest of the 300 do not.
        options.fileSizeLimit = 8192;
        std::vector<std::string> args = {"--dsn", "Test", "--login", kLogin, "--password-env", "TOLVANE_TEST_PASSWORD",
                                         "--jobs", "2", "--snapshot", snapshot.string(), path};
        if (std::string(path) == "--batch-size")
            args.push_back("10");
        const ProcessResult run = RunProcess(TOLVANE_GEN, args, options);
        EXPECT_EQ(run.exitCode, 1) << run.Describe();
        EXPECT_EQ(run.err, "tolvane-gen: " + snapshot.string() +
                               " could not be written: File too large; no more procedures were described\n");
        std::set<std::string> described;
        for (const std::string& batch : endpoint.Batches()) {
            for (size_t at = batch.find("usp_Full"); at != std::string::npos; at = batch.find("usp_Full", at + 1))
                described.insert(batch.substr(at, 11));
        }
        EXPECT_LT(described.size(), static_cast<size_t>(kProcedures / 2)) << described.size() << " were described";
        EXPECT_TRUE(fs::is_empty(dir / "snapshot")) << "a snapshot or its temporary file is left";
    }
}

}  // namespace
}  // namespace tolvane::test
