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

// Sorted without regard to case; any owner but dbo shown before the name.
TEST(LiveGeneration, ListShowsTheProcedureBoxNames)
{
    const struct { const char* fixture; const char* dsn; const char* list; const char* err; } cases[] = {
        {"sales.json", "Sales",
         "AddOrder\nArchive]Orders\nCustomer's Orders\nGetCustomer\nListOrders\nListRegions\n"
         "MonthlyReport\nOrder Totals\nProductSearch\nreporting.Order Totals\n", ""},
        {"owners.json", "Owners",
         "Archive]Orders\nBr[ket]\nGet_Order\nGetXOrder\nOrder Totals\nPct%Done\nPctXDone\n"
         "reporting.Order Totals\nreporting.OrderSummary\nsp_alterdiagram\nsp_creatediagram\nsp_dropdiagram\n"
         "sp_helpdiagramdefinition\nsp_helpdiagrams\nsp_renamediagram\nsp_upgraddiagrams\nsys.sp_columns\n"
         "sys.sp_help\nsys.sp_who\nÜbersicht\nОтчёт\n",
         "tolvane-gen: 7 procedures listed here are marked as shipped with SQL Server (such as the diagram "
         "procedures its tools add to dbo) and left out of --all\n"},
    };
    for (const auto& c : cases) {
        TestEndpoint endpoint(FixturePath(c.fixture));
        const ProcessResult r = Gen({"--dsn", c.dsn, "--list"});
        ASSERT_EQ(r.exitCode, 0) << r.Describe();
        EXPECT_EQ(r.out, c.list) << c.fixture;
        EXPECT_EQ(r.err, c.err) << c.fixture;
    }
}

TEST(LiveGeneration, DataSourcesAreListed)
{
    TestEndpoint endpoint(FixturePath("sales.json"));
    const ProcessResult r = RunProcess(TOLVANE_GEN, {"--data-sources"});
    ASSERT_EQ(r.exitCode, 0) << r.Describe();
    EXPECT_NE(r.out.find("Sales\n"), std::string::npos);
    EXPECT_NE(r.out.find("Empty\n"), std::string::npos);
}

// --all live into dir/live, --snapshot into dir/snapshot.json, and --from
// that snapshot into dir/offline; both folders must hold the same files
// with the same bytes. Returns the file names.
std::vector<std::string> LiveAndFromItsSnapshot(const std::string& dsn, const TempDir& dir)
{
    fs::create_directories(dir / "live");
    fs::create_directories(dir / "offline");
    const ProcessResult live = Gen({"--dsn", dsn, "--all", "--out", (dir / "live").string()});
    EXPECT_EQ(live.exitCode, 0) << live.Describe();
    const std::string snapshot = (dir / "snapshot.json").string();
    const ProcessResult snap = Gen({"--dsn", dsn, "--snapshot", snapshot});
    EXPECT_EQ(snap.exitCode, 0) << snap.Describe();
    EXPECT_EQ(ReadFile(snapshot).find(kPassword), std::string::npos);
    const ProcessResult offline = RunProcess(
        TOLVANE_GEN, {"--from", snapshot, "--all", "--out", (dir / "offline").string(), "--password-env",
                      "TOLVANE_TEST_PASSWORD"},
        WithEnv("TOLVANE_TEST_PASSWORD", kPassword));
    EXPECT_EQ(offline.exitCode, 0) << offline.Describe();
    const std::vector<std::string> files = FilesIn(dir / "live");
    EXPECT_EQ(files, FilesIn(dir / "offline"));
    for (const std::string& name : files)
        EXPECT_EQ(ReadFile(dir / "live" / name), ReadFile(dir / "offline" / name)) << name;
    return files;
}

TEST(LiveGeneration, ASnapshotRegeneratesTheSameBytesOffline)
{
    TestEndpoint endpoint(FixturePath("sales.json"));
    TempDir dir;
    const std::vector<std::string> files = LiveAndFromItsSnapshot("Sales", dir);
    // "Order Totals" exists under two owners: two wrappers.
    EXPECT_EQ(files.size(), 20u);
    EXPECT_NE(std::find(files.begin(), files.end(), "reporting.OrderTotals.h"), files.end());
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

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A database without procedures of its own: whatever would check or write
// them refuses it (exit 2, nothing written), and only the list is empty.
TEST(LiveGeneration, AllOfADatabaseWithoutProceduresIsAnInputError)
{
    TestEndpoint endpoint(FixturePath("sales.json"));
    TempDir dir;
    const std::string out = (dir / "out").string();
    const std::string snapshot = (dir / "snapshot.json").string();
    const struct {
        const char* label;
        std::vector<std::string> args;
    } cases[] = {
        {"--all", {"--all", "--out", out}},
        {"--all --check", {"--all", "--check", "--out", out}},
        {"--snapshot", {"--snapshot", snapshot}},
        {"--all --per-procedure", {"--all", "--per-procedure", "--out", out}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<std::string> args = {"--dsn", "Empty"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ProcessResult r = Gen(args);
        EXPECT_EQ(r.exitCode, 2) << r.Describe();
        EXPECT_TRUE(Has(r.err, "the database Empty: no procedure found")) << r.err;
        EXPECT_TRUE(!fs::exists(dir / "out") || fs::is_empty(dir / "out"));
        EXPECT_FALSE(fs::exists(snapshot));
    }
    const ProcessResult list = Gen({"--dsn", "Empty", "--list"});
    EXPECT_EQ(list.exitCode, 0) << list.Describe();
}

TEST(LiveGeneration, AFailedConnectionShowsTheMessageAndTheDiagnosticButNoPassword)
{
    TestEndpoint endpoint(FixturePath("sales.json"));
    const ProcessResult r = RunProcess(TOLVANE_GEN, {"--dsn", "Sales", "--list", "--login", "app", "--password-env", "PW"},
                                       WithEnv("PW", "not-the;password"));
    EXPECT_EQ(r.exitCode, 1) << r.Describe();
    EXPECT_NE(r.err.find("Error opening DB: login refused (wrong login or password, or no access)\n"
                         "DB       = Server=(local); Data Source=Sales; Catalog=Sales;, "),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("Login failed for user 'app'."), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("not-the;password"), std::string::npos);
    EXPECT_EQ(r.out, "");
}

// A --dsn on the command line replaces the project file's server with all of its
// keys; a live --list-outputs logs in as the run it lists would.
TEST(LiveGeneration, ADataSourceGivenReplacesTheFilesServerKeysAndALiveListingLogsIn)
{
    TestEndpoint endpoint(FixturePath("sales.json"));
    TempDir dir;
    const fs::path project = dir / "tolvane.json";
    WriteFile(project, R"({"server": "db.example", "database": "Other", "caFile": "no-such-ca.pem",
                           "encrypt": "strict", "out": "gen"})");
    const ProcessResult run = Gen({"--project", project.string(), "--dsn", "Sales", "--all"});
    ASSERT_EQ(run.exitCode, 0) << run.Describe();
    const std::vector<std::string> written = FilesIn(dir / "gen");
    ASSERT_FALSE(written.empty());
    const std::string source = ReadFile(dir / "gen" / "OrderTotals.cpp");
    EXPECT_NE(source.find("_T(\"Sales\"), _T(\"app\")"), std::string::npos) << source;
    EXPECT_EQ(source.find("Other"), std::string::npos) << source;

    const ProcessResult listed = Gen({"--project", project.string(), "--dsn", "Sales", "--all", "--list-outputs"});
    ASSERT_EQ(listed.exitCode, 0) << listed.Describe();
    for (const std::string& name : written)
        EXPECT_NE(listed.out.find(name), std::string::npos) << name << " in " << listed.out;
}

// Owners, pattern characters and names outside ASCII, live and from the
// snapshot, with identical bytes; the server's own procedures are left out.
TEST(LiveOwners, AllAndItsSnapshotWriteTheSameFilesForEveryOwnerAndName)
{
    TestEndpoint endpoint(FixturePath("owners.json"));
    TempDir dir;
    const std::vector<std::string> files = LiveAndFromItsSnapshot("Owners", dir);

    std::vector<std::string> expected;
    for (const char* stem : {"Archive]Orders", "Br[ket]", "GetXOrder", "Get_Order", "OrderTotals", "Pct%Done",
                             "PctXDone", "reporting.OrderSummary", "reporting.OrderTotals", "Übersicht", "Отчёт"}) {
        expected.push_back(std::string(stem) + ".cpp");
        expected.push_back(std::string(stem) + ".h");
    }
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(files, expected);

    const std::string text = ReadFile(dir / "snapshot.json");
    EXPECT_TRUE(Has(text, "\"owner\": \"reporting\"")) << text;
    EXPECT_FALSE(Has(text, "sp_help"));
    EXPECT_TRUE(Has(text, "\"name\": \"@Größe\""));

    const fs::path out = dir / "live";
    // Connect names the procedure under its owner; a dbo one as before.
    EXPECT_TRUE(
        Has(ReadFile(out / "reporting.OrderTotals.cpp"), "Initialize( _T(\"[reporting].[Order Totals]\"), pDB)"));
    EXPECT_TRUE(Has(ReadFile(out / "OrderTotals.cpp"), "Initialize( _T(\"[Order Totals]\"), pDB)"));
    EXPECT_TRUE(Has(ReadFile(out / "reporting.OrderTotals.h"), "Set_Region"));
    EXPECT_TRUE(Has(ReadFile(out / "reporting.OrderTotals.h"), "class Creporting_OrderTotals : public"));
    EXPECT_FALSE(Has(ReadFile(out / "OrderTotals.h"), "Set_Region"));
    // Only its own parameters, not those of the names its own would match as a pattern.
    EXPECT_TRUE(Has(ReadFile(out / "Get_Order.h"), "Set_Id"));
    EXPECT_FALSE(Has(ReadFile(out / "Get_Order.h"), "Set_A"));
    EXPECT_FALSE(Has(ReadFile(out / "Pct%Done.h"), "Set_Q"));
    EXPECT_TRUE(Has(ReadFile(out / "Br[ket].h"), "Set_B"));
    const std::string report = ReadFile(out / "Отчёт.h");
    EXPECT_TRUE(Has(report, "Set_Дата")) << report;
    EXPECT_TRUE(Has(report, "vСумма"));
    EXPECT_TRUE(Has(ReadFile(out / "Übersicht.h"), "vStraße"));
}

// The diagram procedures that the management tools add to dbo are marked as
// shipped: --all leaves them out as it leaves out the server's own, a name or a
// pattern still takes them, and a snapshot keeps the mark so --from decides the same.
TEST(LiveOwners, ShippedProceduresAreLeftOutOfAllLiveAndFromTheSnapshot)
{
    TestEndpoint endpoint(FixturePath("owners.json"));
    TempDir dir;
    const std::string snapshot = (dir / "diagrams.json").string();
    const ProcessResult snap = Gen({"--dsn", "Owners", "--snapshot", snapshot, "--include", "*diagram*"});
    ASSERT_EQ(snap.exitCode, 0) << snap.Describe();
    const std::string text = ReadFile(snapshot);
    EXPECT_TRUE(Has(text, "\"name\": \"sp_creatediagram\",\n      \"owner\": \"dbo\",\n      \"shipped\": true,\n"))
        << text;
    const ProcessResult whole = Gen({"--dsn", "Owners", "--snapshot", (dir / "whole.json").string()});
    ASSERT_EQ(whole.exitCode, 0) << whole.Describe();
    EXPECT_FALSE(Has(ReadFile(dir / "whole.json"), "diagram")) << "a whole snapshot is what --all takes";
    EXPECT_FALSE(Has(ReadFile(dir / "whole.json"), "shipped")) << "other entries keep their bytes";

    const struct { const char* label; std::vector<std::string> args; int exitCode; std::vector<std::string> files; }
        cases[] = {
            {"named", {"--procedure", "sp_helpdiagrams"}, 0, {"sp_helpdiagrams.cpp", "sp_helpdiagrams.h"}},
            {"pattern", {"--include", "sp_*diagram"}, 0,
             {"sp_alterdiagram.cpp", "sp_alterdiagram.h", "sp_creatediagram.cpp", "sp_creatediagram.h",
              "sp_dropdiagram.cpp", "sp_dropdiagram.h", "sp_renamediagram.cpp", "sp_renamediagram.h"}},
        };
    for (const auto& c : cases) {
        for (const bool live : {true, false}) {
            const fs::path out = dir / (std::string(c.label) + (live ? "_live" : "_file"));
            fs::create_directories(out);
            std::vector<std::string> args = live ? std::vector<std::string>{"--dsn", "Owners"}
                                                 : std::vector<std::string>{"--from", snapshot};
            args.insert(args.end(), c.args.begin(), c.args.end());
            args.insert(args.end(), {"--out", out.string()});
            const ProcessResult r = Gen(args);
            EXPECT_EQ(r.exitCode, c.exitCode) << c.label << live << r.Describe();
            EXPECT_EQ(FilesIn(out), c.files) << c.label << (live ? " live" : " from the snapshot");
        }
    }
    // The snapshot holds only shipped procedures: --all finds nothing it takes.
    const ProcessResult all = Gen({"--from", snapshot, "--all", "--out", dir.path().string()});
    EXPECT_EQ(all.exitCode, 2) << all.Describe();
    EXPECT_TRUE(Has(all.err, "no procedure found but the server's own (sys, INFORMATION_SCHEMA) and those its "
                             "tools ship"))
        << all.err;
    const ProcessResult list = Gen({"--from", snapshot, "--list"});
    EXPECT_EQ(list.exitCode, 0) << list.Describe();
    EXPECT_TRUE(Has(list.err, "7 procedures listed here are marked as shipped")) << list.err;
}

// A team's naming and its input/output parameters: the same files live and from the snapshot.
TEST(LiveGeneration, InputOutputParametersAndStrippedPrefixesLiveAndFromTheSnapshot)
{
    TestEndpoint endpoint(FixturePath("sales.json"));
    TempDir dir;
    const std::string project = (dir / "tolvane.json").string();
    WriteFile(project, R"({"names": {"stripPrefixes": ["Get", "List"]}, "outputParameters": "inputOutput"})");
    const std::string snapshot = (dir / "snapshot.json").string();
    ASSERT_EQ(Gen({"--dsn", "Sales", "--snapshot", snapshot}).exitCode, 0);
    const std::vector<std::string> choice = {"--procedure", "GetCustomer", "--procedure", "ListOrders",
                                             "--project", project};
    for (const char* road : {"live", "offline"}) {
        std::vector<std::string> args = road == std::string("live") ? std::vector<std::string>{"--dsn", "Sales"}
                                                                      : std::vector<std::string>{"--from", snapshot};
        args.insert(args.end(), choice.begin(), choice.end());
        args.insert(args.end(), {"--out", (dir / road).string()});
        const ProcessResult r = Gen(args);
        ASSERT_EQ(r.exitCode, 0) << road << r.Describe();
    }
    const std::vector<std::string> files = {"Customer.cpp", "Customer.h", "Orders.cpp", "Orders.h"};
    ASSERT_EQ(FilesIn(dir / "live"), files);
    for (const std::string& name : files)
        EXPECT_EQ(ReadFile(dir / "live" / name), ReadFile(dir / "offline" / name)) << name;
    const std::string source = ReadFile(dir / "live" / "Customer.cpp");
    EXPECT_TRUE(Has(source, "Initialize( _T(\"[GetCustomer]\"), pDB)")) << "the procedure keeps its name";
    EXPECT_TRUE(Has(source, "adParamInputOutput")) << source;
    EXPECT_TRUE(Has(source, "bool CCustomer::Set_Balance(const _variant_t &vValue")) << source;
    EXPECT_TRUE(Has(source, "bool CCustomer::Get_Balance(_variant_t &vValue")) << source;
}

TEST(LiveOwners, ProcedureTakesTheTextTheListShows)
{
    TestEndpoint endpoint(FixturePath("owners.json"));
    TempDir dir;
    const ProcessResult r = Gen({"--dsn", "Owners", "--procedure", "reporting.Order Totals", "--procedure",
                                 "sys.sp_help", "--procedure", "Отчёт", "--out", dir.path().string()});
    ASSERT_EQ(r.exitCode, 0) << r.Describe();
    EXPECT_EQ(FilesIn(dir.path()), (std::vector<std::string>{"reporting.OrderTotals.cpp", "reporting.OrderTotals.h",
                                                             "sys.sp_help.cpp", "sys.sp_help.h", "Отчёт.cpp",
                                                             "Отчёт.h"}));
    const ProcessResult bare = Gen({"--dsn", "Owners", "--procedure", "OrderSummary", "--out", dir.path().string()});
    EXPECT_EQ(bare.exitCode, 2) << bare.Describe();
}

// Every procedure's parameter query fails: none gets files, an existing
// file stays as it was even with --force, and each is reported.
TEST(LiveFailures, AFailedDescriptionWritesNothingAndTheRunGoesOn)
{
    EndpointOptions options;
    options.failParameterQuery = true;
    TestEndpoint endpoint(FixturePath("owners.json"), options);
    TempDir dir;
    WriteFile(dir / "OrderTotals.h", "kept");
    const ProcessResult r = Gen({"--dsn", "Owners", "--all", "--force", "--out", dir.path().string()});
    EXPECT_EQ(r.exitCode, 1) << r.Describe();
    EXPECT_EQ(FilesIn(dir.path()), std::vector<std::string>{"OrderTotals.h"});
    EXPECT_EQ(ReadFile(dir / "OrderTotals.h"), "kept");
    for (const char* name : {"Archive]Orders", "Order Totals", "reporting.Order Totals", "Отчёт"})
        EXPECT_TRUE(Has(r.err, std::string("tolvane-gen: ") + name + ": sp_sproc_columns failed: [42000] (229) "))
            << name << "\n" << r.err;
    EXPECT_TRUE(Has(r.err, "The EXECUTE permission was denied")) << r.err;
    EXPECT_EQ(r.out, "");
}

TEST(LiveFailures, ASnapshotRecordsTheFailureAndFromRefusesIt)
{
    EndpointOptions options;
    options.failParameterQuery = true;
    TestEndpoint endpoint(FixturePath("owners.json"), options);
    TempDir dir;
    const std::string snapshot = (dir / "s.json").string();
    const ProcessResult r = Gen({"--dsn", "Owners", "--snapshot", snapshot, "--procedure", "reporting.OrderSummary"});
    EXPECT_EQ(r.exitCode, 1) << r.Describe();
    EXPECT_TRUE(Has(r.err, "reporting.OrderSummary: sp_sproc_columns failed")) << r.err;
    const std::string text = ReadFile(snapshot);
    EXPECT_TRUE(Has(text, "\"error\": \"sp_sproc_columns failed: [42000] (229) ")) << text;
    EXPECT_TRUE(Has(text, "\"parameters\": [],\n      \"resultColumns\": []")) << text;

    fs::create_directories(dir / "out");
    const ProcessResult offline =
        RunProcess(TOLVANE_GEN, {"--from", snapshot, "--all", "--out", (dir / "out").string()});
    EXPECT_EQ(offline.exitCode, 1) << offline.Describe();
    EXPECT_TRUE(Has(offline.err, "reporting.OrderSummary: not generated, its description failed: sp_sproc_columns"))
        << offline.err;
    EXPECT_TRUE(FilesIn(dir / "out").empty());
}

}  // namespace
}  // namespace tolvane::test
