#include "LiveCatalogue.h"

#include "support/RunProcess.h"

#include <algorithm>

namespace tolvane::test {
namespace {

namespace fs = std::filesystem;

ProcessResult Gen(const std::vector<std::string>& args)
{
    std::vector<std::string> all = args;
    all.insert(all.end(), {"--login", kLogin, "--password-env", "TOLVANE_TEST_PASSWORD"});
    return RunProcess(TOLVANE_GEN, all, WithEnv("TOLVANE_TEST_PASSWORD", kPassword));
}

std::vector<std::string> FilesIn(const fs::path& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(LiveGeneration, ListShowsTheProcedureBoxNames)
{
    TestEndpoint endpoint(FixturePath("sales.json"));
    const ProcessResult r = Gen({"--dsn", "Sales", "--list"});
    ASSERT_EQ(r.exitCode, 0) << r.Describe();
    EXPECT_EQ(r.out,
              "AddOrder\nArchive]Orders\nCustomer's Orders\nGetCustomer\nListOrders\nListRegions\n"
              "MonthlyReport\nOrder Totals\nProductSearch\nreporting.Order Totals\n");
}

TEST(LiveGeneration, DataSourcesAreListed)
{
    TestEndpoint endpoint(FixturePath("sales.json"));
    const ProcessResult r = RunProcess(TOLVANE_GEN, {"--data-sources"});
    ASSERT_EQ(r.exitCode, 0) << r.Describe();
    EXPECT_NE(r.out.find("Sales\n"), std::string::npos);
    EXPECT_NE(r.out.find("Empty\n"), std::string::npos);
}

TEST(LiveGeneration, ASnapshotRegeneratesTheSameBytesOffline)
{
    TestEndpoint endpoint(FixturePath("sales.json"));
    TempDir dir;
    fs::create_directories(dir / "live");
    fs::create_directories(dir / "offline");
    const ProcessResult live = Gen({"--dsn", "Sales", "--all", "--out", (dir / "live").string()});
    ASSERT_EQ(live.exitCode, 0) << live.Describe();
    const std::string snapshot = (dir / "sales-snapshot.json").string();
    const ProcessResult snap = Gen({"--dsn", "Sales", "--snapshot", snapshot});
    ASSERT_EQ(snap.exitCode, 0) << snap.Describe();
    EXPECT_EQ(ReadFile(snapshot).find(kPassword), std::string::npos);

    const ProcessResult offline = RunProcess(
        TOLVANE_GEN, {"--from", snapshot, "--all", "--out", (dir / "offline").string(), "--password-env",
                      "TOLVANE_TEST_PASSWORD"},
        WithEnv("TOLVANE_TEST_PASSWORD", kPassword));
    EXPECT_EQ(offline.exitCode, 0) << offline.Describe();
    const std::vector<std::string> files = FilesIn(dir / "live");
    ASSERT_EQ(files, FilesIn(dir / "offline"));
    // "Order Totals" exists under two owners: two wrappers.
    EXPECT_EQ(files.size(), 20u);
    EXPECT_NE(std::find(files.begin(), files.end(), "reporting.OrderTotals.h"), files.end());
    for (const std::string& name : files)
        EXPECT_EQ(ReadFile(dir / "live" / name), ReadFile(dir / "offline" / name)) << name;
    // The password went into Connect, and the database is the data source's name.
    EXPECT_NE(ReadFile(dir / "live" / "OrderTotals.cpp").find("_T(\"Sales\"), _T(\"app\"), _T(\"s3cret;{x}\")"),
              std::string::npos);
}

TEST(LiveGeneration, NamedProceduresAndUnknownNames)
{
    TestEndpoint endpoint(FixturePath("sales.json"));
    TempDir dir;
    const ProcessResult r = Gen({"--dsn", "Sales", "--procedure", "Customer's Orders", "--out", dir.path().string()});
    ASSERT_EQ(r.exitCode, 0) << r.Describe();
    EXPECT_EQ(FilesIn(dir.path()), (std::vector<std::string>{"Customer'sOrders.cpp", "Customer'sOrders.h"}));

    const ProcessResult unknown = Gen({"--dsn", "Sales", "--procedure", "NoSuchProc", "--out", dir.path().string()});
    EXPECT_EQ(unknown.exitCode, 2) << unknown.Describe();
    EXPECT_NE(unknown.err.find("NoSuchProc"), std::string::npos);
}

TEST(LiveGeneration, AFailedConnectionShowsTheMessageAndTheDiagnosticButNoPassword)
{
    TestEndpoint endpoint(FixturePath("sales.json"));
    const ProcessResult r = RunProcess(TOLVANE_GEN, {"--dsn", "Sales", "--list", "--login", "app", "--password-env", "PW"},
                                       WithEnv("PW", "not-the;password"));
    EXPECT_EQ(r.exitCode, 1) << r.Describe();
    EXPECT_NE(r.err.find("Error opening DB: \nDB       = Server=(local); Data Source=Sales; Catalog=Sales;, "),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("Login failed for user 'app'."), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("not-the;password"), std::string::npos);
    EXPECT_EQ(r.out, "");
}

TEST(LiveGeneration, ACatalogueCommandThatFailsIsAnError)
{
    EndpointOptions options;
    options.failParameterQuery = true;
    TestEndpoint endpoint(FixturePath("sales.json"), options);
    TempDir dir;
    const ProcessResult r = Gen({"--dsn", "Sales", "--snapshot", (dir / "s.json").string(), "--procedure", "AddOrder"});
    EXPECT_EQ(r.exitCode, 1) << r.Describe();
    EXPECT_NE(r.err.find("AddOrder: sp_sproc_columns failed"), std::string::npos) << r.err;
    // What was read is still written.
    EXPECT_NE(ReadFile(dir / "s.json").find("\"name\": \"AddOrder\""), std::string::npos);
}

}  // namespace
}  // namespace tolvane::test
