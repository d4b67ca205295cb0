// The sample procedures of tests/endpoint/fixtures/samples.json, described
// live, from a snapshot and by --check: what real procedures take and return.

#include "LiveCatalogue.h"

#include "support/RunProcess.h"

#include <nlohmann/json.hpp>

#include <map>
#include <set>

namespace tolvane::test {
namespace {

namespace fs = std::filesystem;

ProcessResult Gen(const std::vector<std::string>& args)
{
    std::vector<std::string> all = args;
    all.insert(all.end(), {"--password-env", "TOLVANE_TEST_PASSWORD"});
    return RunProcess(TOLVANE_GEN, all, WithEnv("TOLVANE_TEST_PASSWORD", kPassword));
}

ProcessResult Live(const std::vector<std::string>& args)
{
    std::vector<std::string> all = {"--dsn", "Samples", "--login", kLogin};
    all.insert(all.end(), args.begin(), args.end());
    return Gen(all);
}

const char* const kTempTableLine =
    "Integration.GetSaleUpdates: result columns could not be determined: The metadata could not be determined "
    "because statement 'SELECT [Invoice Date Key], [Total Excluding Tax] FROM #SaleUpdates' in procedure "
    "'GetSaleUpdates' uses a temp table.; declare them under \"resultColumns\" in the project file\n";
const char* const kDynamicSqlPart =
    "Application.AddRoleMemberIfNonexistent: result columns could not be determined: The metadata could not be "
    "determined because statement 'EXECUTE (@SQL)' in procedure 'AddRoleMemberIfNonexistent' contains dynamic SQL.";
const char* const kTableParameterLines =
    "Website.InsertCustomerOrders: parameter @Orders is a table-valued parameter (OrderList), which ADO cannot pass\n"
    "Website.InsertCustomerOrders: parameter @OrderLines is a table-valued parameter (OrderLineList), which ADO "
    "cannot pass\n";

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string Line(const std::string& text, const std::string& part)
{
    const std::size_t at = text.find(part);
    if (at == std::string::npos)
        return {};
    const std::size_t start = text.rfind('\n', at);
    const std::size_t end = text.find('\n', at);
    return text.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1));
}

// Unknown columns are reported and written; a refused describe of another kind fails; a TVP is reported.
TEST(LiveSamples, UnknownColumnsAreReportedAndOtherDescribeErrorsFail)
{
    TestEndpoint endpoint(FixturePath("samples.json"));
    TempDir dir;
    const ProcessResult r = Live({"--all", "--out", dir.path().string()});
    EXPECT_EQ(r.exitCode, 1) << r.Describe();  // 229, 1205 and the missing object fail their procedures
    EXPECT_TRUE(Has(r.err, kTempTableLine)) << r.err;
    EXPECT_TRUE(Has(r.err, kDynamicSqlPart)) << r.err;
    EXPECT_TRUE(Has(r.err, kTableParameterLines)) << r.err;
    EXPECT_TRUE(Has(r.err, "tolvane-gen: Sales.GetAuditTrail: sp_describe_first_result_set failed: [42000] (229)"))
        << r.err;
    EXPECT_TRUE(Has(r.err, "tolvane-gen: Sales.GetStockHolds: sp_describe_first_result_set failed: [42000] (1205)"))
        << r.err;
    // The procedure that fills a temp table still gets its wrapper, without a record type.
    const std::string header = ReadFile(dir / "Integration.GetSaleUpdates.h");
    EXPECT_TRUE(Has(header, "class CIntegration_GetSaleUpdates"));
    EXPECT_FALSE(Has(header, "RecordSet"));
    EXPECT_FALSE(fs::exists(dir / "Sales.GetAuditTrail.h"));
    EXPECT_FALSE(fs::exists(dir / "Sales.GetStockHolds.cpp"));
    // A procedure with no result set is not reported.
    EXPECT_FALSE(Has(r.err, "uspLogError")) << r.err;
    EXPECT_FALSE(Has(r.err, "tolvane-gen: Integration.GetSaleUpdates")) << r.err;
}

// A describe the server refused (229, 1205, a missing object) is no dead end when the project
// file declares the sets: they stand in, the refusal is still said, and the wrappers are written.
// On both describing paths, and into a snapshot as what was used.
TEST(LiveSamples, DeclaredSetsStandInForADescribeTheServerRefused)
{
    TestEndpoint endpoint(FixturePath("samples.json"));
    for (const std::vector<std::string> path : {std::vector<std::string>{}, std::vector<std::string>{"--per-procedure"}}) {
        SCOPED_TRACE(path.empty() ? "batched" : "per procedure");
        TempDir dir;
        const fs::path project = dir / "tolvane.json";
        WriteFile(project, R"({"resultSets": {"Sales.GetAuditTrail": [[{"name": "ChangedWhen", "type": "VarWChar", "size": 34}],
                                                               [{"name": "Who", "type": "VarWChar", "size": 128}]]},
                             "resultColumns": {"Sales.GetStockHolds": [{"name": "StockItemID", "type": "Integer", "size": 4}],
                                               "DataLoadSimulation.PopulateDataToCurrentDate": [
                                                   {"name": "OrdersAdded", "type": "Integer", "size": 4}]}})");
        const fs::path out = dir / "out";
        std::vector<std::string> args = {"--project", project.string(), "--all"};
        args.insert(args.end(), path.begin(), path.end());
        std::vector<std::string> generate = args;
        generate.insert(generate.end(), {"--out", out.string()});
        const ProcessResult r = Live(generate);
        EXPECT_EQ(r.exitCode, 0) << r.Describe();
        const char* const stand = "; the result sets declared in the project file stand in for them";
        EXPECT_TRUE(Has(Line(r.err, "Sales.GetAuditTrail: sp_describe_first_result_set failed: [42000] (229)"), stand))
            << r.err;
        EXPECT_TRUE(Has(Line(r.err, "Sales.GetStockHolds: sp_describe_first_result_set failed: [42000] (1205)"), stand))
            << r.err;
        EXPECT_TRUE(Has(Line(r.err, "DataLoadSimulation.PopulateDataToCurrentDate: sp_describe_first_result_set failed: "),
                        "Invalid object name 'DataLoadSimulation.StagingOrders'"))
            << r.err;
        EXPECT_TRUE(Has(r.err, "Sales.GetAuditTrail: result sets declared in the project file (2 result sets: 1 and 1 columns)"))
            << r.err;
        const std::string audit = ReadFile(out / "Sales.GetAuditTrail.h");
        EXPECT_TRUE(Has(audit, "vChangedWhen")) << audit;
        EXPECT_TRUE(Has(audit, "GetNextRecordSet2")) << audit;
        // The parameters read before the refusal are kept.
        EXPECT_TRUE(Has(ReadFile(out / "Sales.GetAuditTrail.cpp"), "\"Since\"")) << ReadFile(out / "Sales.GetAuditTrail.cpp");
        EXPECT_TRUE(Has(ReadFile(out / "Sales.GetStockHolds.h"), "vStockItemID"));
        EXPECT_TRUE(Has(ReadFile(out / "DataLoadSimulation.PopulateDataToCurrentDate.h"), "vOrdersAdded"));
        std::vector<std::string> record = args;
        record.insert(record.end(), {"--snapshot", (dir / "snapshot.json").string()});
        const ProcessResult recorded = Live(record);
        EXPECT_EQ(recorded.exitCode, 0) << recorded.Describe();
        const nlohmann::json snapshot = nlohmann::json::parse(ReadFile(dir / "snapshot.json"));
        int seen = 0;
        for (const nlohmann::json& entry : snapshot.at("procedures")) {
            if (entry.value("name", "") == "GetStockHolds") {
                ++seen;
                EXPECT_FALSE(entry.contains("error")) << entry.dump();
                EXPECT_EQ(entry.at("resultColumns").size(), 1u) << entry.dump();
            }
        }
        EXPECT_EQ(seen, 1);
    }
}

// The probe leaves a table-valued parameter to its default: NULL would be refused (206).
TEST(LiveSamples, TheProbeGivesATableValuedParameterItsDefault)
{
    TestEndpoint endpoint(FixturePath("samples.json"));
    TempDir dir;
    const ProcessResult r = Live({"--procedure", "Website.InsertCustomerOrders", "--out", dir.path().string()});
    EXPECT_EQ(r.exitCode, 0) << r.Describe();
    std::string sent;
    for (const std::string& batch : endpoint.Batches())
        sent += batch + "\n";
    EXPECT_TRUE(Has(sent, "exec [Website].[InsertCustomerOrders] DEFAULT, DEFAULT, NULL, NULL")) << sent;
    const std::string source = ReadFile(dir / "Website.InsertCustomerOrders.cpp");
    EXPECT_TRUE(Has(source, "    bRc &= AdParam( _T(\"Orders\"),                   adVariant, adParamInput, 0); "
                            "// table type OrderList: ADO cannot pass it\r\n"))
        << source;
}

// Sizes as declared, date and time types by name, money as currency, (max) as the long types.
TEST(LiveSamples, ParametersAreBoundAsTheyWereDeclared)
{
    TestEndpoint endpoint(FixturePath("samples.json"));
    TempDir dir;
    const std::string snapshot = (dir / "snap.json").string();
    const ProcessResult r = Live({"--snapshot", snapshot});
    EXPECT_EQ(r.exitCode, 1) << r.Describe();
    const nlohmann::json json = nlohmann::json::parse(ReadFile(snapshot));
    std::map<std::string, nlohmann::json> parameters;  // "owner.name @param" -> its entry
    std::map<std::string, nlohmann::json> procedures;
    for (const auto& p : json.at("procedures")) {
        const std::string name = p.at("owner").get<std::string>() + "." + p.at("name").get<std::string>();
        procedures[name] = p;
        for (const auto& q : p.at("parameters"))
            parameters[name + " " + q.at("name").get<std::string>()] = q;
    }
    const struct { const char* parameter; const char* size; int odbcType; } cases[] = {
        {"Person.uspUpdatePersonContact @FirstName", "50", -9},       // alias type dbo.Name, nvarchar(50)
        {"Person.uspUpdatePersonContact @AccountNumber", "15", -9},   // alias type, OUTPUT
        {"Application.AddRoleMemberIfNonexistent @RoleName", "128", -9},  // sysname
        {"Application.GetOpeningHours @Day", "10", 91},               // date
        {"Application.GetOpeningHours @AtTime", "16", 92},            // time(7)
        {"Integration.GetSaleUpdates @LastCutoff", "27", 93},         // datetime2(7)
        {"Sequences.LogEvent @At", "34", -9},                         // datetimeoffset: its text
        {"Production.UpdateProductPhoto @LargePhoto", "2147483647", -4},  // varbinary(max)
        {"Production.UpdateProductPhoto @Notes", "2147483647", -1},       // varchar(max)
        {"Production.UpdateProductPhoto @Caption", "1073741823", -10},    // nvarchar(max)
        {"Production.GetProductModel @Instructions", "1073741823", -10},  // xml
        {"Website.InsertCustomerOrders @Orders", "0", -153},              // table type
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(parameters.count(c.parameter)) << c.parameter;
        EXPECT_EQ(parameters[c.parameter].at("size"), c.size) << c.parameter;
        EXPECT_EQ(parameters[c.parameter].at("odbcType"), c.odbcType) << c.parameter;
    }
    EXPECT_EQ(procedures["Integration.GetSaleUpdates"].at("resultColumnsUnknown"),
              "The metadata could not be determined because statement 'SELECT [Invoice Date Key], [Total Excluding "
              "Tax] FROM #SaleUpdates' in procedure 'GetSaleUpdates' uses a temp table.");
    EXPECT_FALSE(procedures["dbo.uspLogError"].contains("resultColumnsUnknown"));
    EXPECT_TRUE(procedures["Sales.GetAuditTrail"].contains("error"));
    EXPECT_TRUE(procedures["Sales.GetAuditTrail"].at("parameters").empty());
    // Money by its name, the (max) types long, in the described result columns.
    EXPECT_EQ(procedures["dbo.2020Report"].at("resultColumns").at(1),
              (nlohmann::json{{"name", "Total"}, {"type", "Currency"}, {"size", "8"}}));
}

// A run from the snapshot and --check print the same report, without failing for it.
TEST(LiveSamples, FromTheSnapshotAndCheckReportTheSame)
{
    TestEndpoint endpoint(FixturePath("samples.json"));
    TempDir dir;
    const std::string snapshot = (dir / "snap.json").string();
    const ProcessResult snap = Live({"--snapshot", snapshot, "--procedure", "Integration.GetSaleUpdates",
                                     "--procedure", "Website.InsertCustomerOrders"});
    EXPECT_EQ(snap.exitCode, 0) << snap.Describe();
    EXPECT_EQ(snap.err, std::string(kTempTableLine) + kTableParameterLines);

    const ProcessResult live = Live({"--procedure", "Integration.GetSaleUpdates", "--procedure",
                                     "Website.InsertCustomerOrders", "--out", (dir / "live").string()});
    EXPECT_EQ(live.exitCode, 0) << live.Describe();
    const ProcessResult offline = Gen({"--from", snapshot, "--all", "--out", (dir / "live").string(), "--force"});
    EXPECT_EQ(offline.exitCode, 0) << offline.Describe();
    EXPECT_EQ(offline.err, std::string(kTempTableLine) + kTableParameterLines);
    const ProcessResult check = Gen({"--from", snapshot, "--all", "--out", (dir / "live").string(), "--check"});
    EXPECT_EQ(check.exitCode, 0) << check.Describe();
    EXPECT_EQ(check.err, std::string(kTempTableLine) + kTableParameterLines);
}

// Declared columns give the record type, replace what the server describes and silence the report.
TEST(LiveSamples, DeclaredColumnsReplaceTheDescribedOnes)
{
    TestEndpoint endpoint(FixturePath("samples.json"));
    TempDir dir;
    WriteFile(dir / "tolvane.json", R"({"dsn": "Samples", "login": "app", "passwordEnv": "TOLVANE_TEST_PASSWORD",
      "out": "gen", "include": ["Integration.GetSaleUpdates", "GetOrders"],
      "resultColumns": {
        "integration.getsaleupdates": [{"name": "Invoice Date Key", "type": "DBDate", "size": "6"},
                                       {"name": "Total Excluding Tax", "type": "Numeric", "size": 19}],
        "GetOrders": [{"name": "OrderID", "type": "BigInt", "size": "8"}]}})");
    const ProcessResult r = Gen({"--project", (dir / "tolvane.json").string()});
    EXPECT_EQ(r.exitCode, 0) << r.Describe();
    EXPECT_EQ(r.err, "");
    const std::string header = ReadFile(dir / "gen" / "Integration.GetSaleUpdates.h");
    EXPECT_TRUE(Has(Line(header, "vInvoiceDateKey;"), "// DBDate")) << header;
    const std::string source = ReadFile(dir / "gen" / "Integration.GetSaleUpdates.cpp");
    EXPECT_TRUE(Has(source, "bool CIntegration_GetSaleUpdates::GetNextRecordSet(Integration_GetSaleUpdates_RecordSet_Type &recSet)"));
    // The user's word wins over the server's description.
    const std::string orders = ReadFile(dir / "gen" / "GetOrders.h");
    EXPECT_TRUE(Has(orders, "    _variant_t vOrderID; // BigInt\r\n")) << orders;
    EXPECT_FALSE(Has(orders, "vOrderDate"));

    // A key that names no chosen procedure is an input error, and nothing is written.
    WriteFile(dir / "other.json", R"({"dsn": "Samples", "login": "app", "passwordEnv": "TOLVANE_TEST_PASSWORD",
      "out": "none", "include": ["GetOrders"],
      "resultColumns": {"Sales.GetOrders": []}})");
    const ProcessResult other = Gen({"--project", (dir / "other.json").string()});
    EXPECT_EQ(other.exitCode, 2) << other.Describe();
    EXPECT_TRUE(Has(other.err, "resultColumns in the project file names Sales.GetOrders, which this run does not choose"))
        << other.err;
    EXPECT_FALSE(fs::exists(dir / "none" / "GetOrders.h"));
    WriteFile(dir / "missing.json", R"({"catalogue": "snap.json", "resultColumns": {"usp_Nowhere": []}})");
    const ProcessResult snap = Live({"--snapshot", (dir / "snap.json").string(), "--procedure", "GetOrders"});
    ASSERT_EQ(snap.exitCode, 0) << snap.Describe();
    const ProcessResult missing = Gen({"--project", (dir / "missing.json").string(), "--out", (dir / "m").string()});
    EXPECT_EQ(missing.exitCode, 2) << missing.Describe();
    EXPECT_TRUE(Has(missing.err, "usp_Nowhere")) << missing.err;
}

// Declared result sets replace every described set live, are reported, and
// a snapshot keeps them: generating from it gives the live bytes, and --check agrees.
TEST(LiveSamples, DeclaredResultSetsReachTheWrappersTheSnapshotAndCheck)
{
    TestEndpoint endpoint(FixturePath("samples.json"));
    TempDir dir;
    WriteFile(dir / "tolvane.json", R"({"dsn": "Samples", "login": "app", "passwordEnv": "TOLVANE_TEST_PASSWORD",
      "out": "live", "include": ["Integration.GetSaleUpdates", "GetOrders", "Sales.GetOrders"],
      "resultSets": {
        "Integration.GetSaleUpdates": [[{"name": "Invoice Date Key", "type": "DBDate", "size": 6}],
                                       [{"name": "Rows", "type": "Integer", "size": 4}]],
        "GetOrders": [[{"name": "OrderID", "type": "BigInt", "size": 8}],
                      [{"name": "", "type": "Integer", "size": 4}, {"name": "", "type": "Integer", "size": 4}],
                      [{"name": "Line", "type": "Integer", "size": 4}]]}})");
    const ProcessResult live = Gen({"--project", (dir / "tolvane.json").string()});
    ASSERT_EQ(live.exitCode, 0) << live.Describe();
    EXPECT_TRUE(Has(live.err, "Integration.GetSaleUpdates: result sets declared in the project file "
                              "(2 result sets: 1 and 1 columns)\n"))
        << live.err;
    EXPECT_TRUE(Has(live.err, "GetOrders: result sets declared in the project file (3 result sets: 1, 2 and 1 columns)\n"))
        << live.err;
    EXPECT_FALSE(Has(live.err, "Sales.GetOrders")) << live.err;  // described, not declared
    EXPECT_FALSE(Has(live.err, "temp table")) << live.err;
    const std::string orders = ReadFile(dir / "live" / "GetOrders.cpp");
    EXPECT_TRUE(Has(orders, "bool CGetOrders::GetNextRecordSet3(GetOrders_RecordSet3_Type &recSet)")) << orders;
    EXPECT_TRUE(Has(orders, "recSet.v_2 = m_pRS->Fields->GetItem( _variant_t(1L))->Value;")) << orders;
    EXPECT_FALSE(Has(ReadFile(dir / "live" / "Sales.GetOrders.h"), "NextResultSet"));

    const std::string snapshot = (dir / "snap.json").string();
    const ProcessResult snap = Live({"--project", (dir / "tolvane.json").string(), "--snapshot", snapshot});
    ASSERT_EQ(snap.exitCode, 0) << snap.Describe();
    std::map<std::string, nlohmann::json> entries;
    const nlohmann::json written = nlohmann::json::parse(ReadFile(snapshot));
    for (const nlohmann::json& entry : written.at("procedures"))
        entries[entry.value("owner", "") + "." + entry.value("name", "")] = entry;
    EXPECT_EQ(entries.at("Integration.GetSaleUpdates").at("furtherResultSets").size(), 1u);
    EXPECT_FALSE(entries.at("Integration.GetSaleUpdates").contains("resultColumnsUnknown"));
    EXPECT_EQ(entries.at("dbo.GetOrders").at("furtherResultSets").size(), 2u);
    EXPECT_EQ(entries.at("dbo.GetOrders").at("furtherResultSets")[0][1].at("name"), "");
    EXPECT_FALSE(entries.at("Sales.GetOrders").contains("furtherResultSets"));

    const ProcessResult offline = Gen({"--from", snapshot, "--all", "--out", (dir / "offline").string()});
    ASSERT_EQ(offline.exitCode, 0) << offline.Describe();
    const std::set<std::string> files = ListTree(dir / "live");
    EXPECT_EQ(ListTree(dir / "offline"), files);
    for (const std::string& file : files)
        EXPECT_TRUE(ReadFile(dir / "offline" / file) == ReadFile(dir / "live" / file)) << file;
    const ProcessResult check = Gen({"--from", snapshot, "--all", "--out", (dir / "live").string(), "--check"});
    EXPECT_EQ(check.exitCode, 0) << check.Describe();
}

}  // namespace
}  // namespace tolvane::test
