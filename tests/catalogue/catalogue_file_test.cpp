#include "catalogue/CatalogueFile.h"
#include "description/DescriptionLists.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace tolvane {
namespace {

namespace fs = std::filesystem;

class CatalogueFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_path = (m_dir / "catalogue.json").string();
    }
    void Write(const std::string& text) { std::ofstream(m_path, std::ios::binary) << text; }
    std::string ErrorOf(const std::string& text)
    {
        Write(text);
        try {
            ReadCatalogueIndex(m_path);
        } catch (const CatalogueFileError& e) {
            return e.what();
        }
        return "(no error)";
    }
    // The descriptions as --snapshot writes them.
    void WriteSnapshot(const std::vector<ProcedureDescription>& descriptions, const std::string& database = "Sales")
    {
        CatalogueFileWriter writer;
        ASSERT_TRUE(writer.Open(m_path, database, "app"));
        for (const ProcedureDescription& description : descriptions)
            writer.Add(description);
        ASSERT_TRUE(writer.Close());
    }
    std::vector<ProcedureDescription> All()
    {
        std::vector<ProcedureDescription> out;
        ForEachProcedure(m_path, [&](ProcedureDescription& p) {
            out.push_back(p);
            return true;
        });
        return out;
    }

    test::TempDir m_dir;
    std::string m_path;
};

TEST_F(CatalogueFileTest, ReadsListsDefaultsAndIgnoresUnknownKeys)
{
    Write(R"({"database": "Sales", "extra": {"deep": [1, {"x": null}]},
      "procedures": [
        {"name": "A", "owner": "dbo", "parameters": [
            {"name": "@RETURN_VALUE", "direction": "RETURN_VALUE", "type": "int", "size": 4, "odbcType": 4},
            {"name": "@n", "direction": "INPUT", "type": "nvarchar", "size": "100", "odbcType": -9, "note": [1]}
         ], "resultColumns": [{"name": "Order Date", "type": "DBTimeStamp", "size": "16"}]},
        {"name": "B", "parameters": [{}], "resultColumns": null},
        {"name": "C", "owner": "reporting", "error": "probe failed"}
      ]})");
    const CatalogueIndex index = ReadCatalogueIndex(m_path);
    EXPECT_EQ(index.database, "Sales");
    EXPECT_EQ(index.login, "");
    EXPECT_EQ(index.procedureNames, (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(index.ProcedureTexts(), (std::vector<std::string>{"A", "B", "reporting.C"}));

    const auto procs = All();
    ASSERT_EQ(procs.size(), 3u);
    EXPECT_EQ(procs[1].procedure.owner, "dbo");  // absent means dbo
    EXPECT_EQ(procs[1].error, "");
    EXPECT_FALSE(procs[1].Failed());
    EXPECT_EQ(procs[2].procedure.owner, "reporting");
    EXPECT_EQ(procs[2].error, "probe failed");
    EXPECT_TRUE(procs[2].Failed());
    const std::vector<ParameterRow>& p = procs[0].parameters;
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(ParameterList(procs[0]).GetItemText(0, 0), "0");  // the lists number the rows
    EXPECT_EQ(p[0].size, ListedSize::Of(4));
    EXPECT_EQ(p[1].name, "@n");
    EXPECT_EQ(p[1].direction, Direction::Input);
    EXPECT_EQ(p[1].type, "nvarchar");
    EXPECT_EQ(p[1].odbcType, -9);
    EXPECT_EQ(procs[0].resultColumns[0].name, "Order Date");
    EXPECT_EQ(procs[0].resultColumns[0].size, ListedSize::Of(16));
    ASSERT_EQ(procs[1].parameters.size(), 1u);
    EXPECT_EQ(procs[1].parameters[0].name, "");
    EXPECT_EQ(procs[1].parameters[0].odbcType, 0);
    EXPECT_EQ(procs[1].resultColumns.size(), 0u);
}

TEST_F(CatalogueFileTest, ErrorsNameTheLineColumnOrPath)
{
    const struct { const char* text; const char* expected; } cases[] = {
        {"{\n  \"database\": \"x\",\n  oops\n}", "line 3, column 3"},
        {"{\"procedures\": [", "line 1, column 17"},
        {"[]", "the top level must be an object"},
        {"{\"database\": 5}", "database must be a text"},
        {"{\"procedures\": {}}", "procedures must be a list"},
        {"{\"procedures\": [{}, {}, {\"parameters\": [{}, {\"name\": 7}]}]}",
         "procedures[2].parameters[1].name must be a text"},
        {"{\"procedures\": [{\"resultColumns\": [{\"size\": 1.5}]}]}",
         "procedures[0].resultColumns[0].size must be a text or an integer"},
        {"{\"procedures\": [{\"parameters\": [{\"odbcType\": \"4\"}]}]}",
         "procedures[0].parameters[0].odbcType must be an integer"},
        {"{\"procedures\": [{\"parameters\": [{\"odbcType\": 99999999999}]}]}",
         "procedures[0].parameters[0].odbcType must be an integer"},
        {"{\"procedures\": [\"A\"]}", "procedures[0] must be an object"},
        {"{\"procedures\": [{\"owner\": 1}]}", "procedures[0].owner must be a text"},
        {"{\"procedures\": [{\"error\": true}]}", "procedures[0].error must be a text"},
        {"{\"database\": \"\xff\"}", "UTF-8"},
        {"{\"procedures\": [{\"furtherResultSets\": {}}]}", "procedures[0].furtherResultSets must be a list"},
        {"{\"procedures\": [{\"furtherResultSets\": [{\"name\": \"x\"}]}]}",
         "procedures[0].furtherResultSets[0] must be a list"},
        {"{\"procedures\": [{\"furtherResultSets\": [null]}]}", "procedures[0].furtherResultSets[0] must be a list"},
        {"{\"procedures\": [{\"furtherResultSets\": [[{\"name\": \"x\"}], [{\"type\": 1}]]}]}",
         "procedures[0].furtherResultSets[1][0].type must be a text"},
        {"{\"procedures\": [{}, {\"furtherResultSets\": [[{\"name\": \"x\"}], []]}]}",
         "procedures[1].furtherResultSets[1] must hold at least one column"},
    };
    for (const auto& c : cases) {
        const std::string error = ErrorOf(c.text);
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.text << "\n  gave: " << error;
    }
}

TEST_F(CatalogueFileTest, AnUnreadableFileIsAnError)
{
    EXPECT_THROW(ReadCatalogueIndex(m_path + ".missing"), CatalogueFileError);
}

TEST_F(CatalogueFileTest, WrittenSnapshotsReadBackTheSame)
{
    ProcedureDescription one;
    one.procedure = {"dbo", "P one"};
    one.parameters = {{"@RETURN_VALUE", Direction::ReturnValue, "int", ListedSize::Of(4), 4},
                      {"@q\"u\\o\nte", Direction::Unlisted, "", ListedSize::OfText("abc"), -9}};
    one.resultColumns = {{"Straße", "", {}}};
    ProcedureDescription two;
    two.procedure = {"reporting", "P two"};
    ProcedureDescription three;
    three.procedure = {"dbo", "P three"};
    three.parameters = one.parameters;  // what a failed description had read is not kept
    three.error = "sp_sproc_columns failed: [08S01] (0) link";

    WriteSnapshot({one, two, three}, "Sa\"les");

    const CatalogueIndex index = ReadCatalogueIndex(m_path);
    EXPECT_EQ(index.database, "Sa\"les");
    EXPECT_EQ(index.login, "app");
    const auto procs = All();
    ASSERT_EQ(procs.size(), 3u);
    EXPECT_EQ(procs[0].procedure.name, "P one");
    EXPECT_EQ(procs[0].procedure.owner, "dbo");
    EXPECT_EQ(procs[0].error, "");
    EXPECT_EQ(procs[1].procedure.owner, "reporting");
    EXPECT_EQ(index.ProcedureTexts(), (std::vector<std::string>{"P one", "reporting.P two", "P three"}));
    // A failed description keeps its failure and no lists.
    EXPECT_EQ(procs[2].error, "sp_sproc_columns failed: [08S01] (0) link");
    EXPECT_EQ(procs[2].parameters.size(), 0u);
    EXPECT_EQ(procs[2].resultColumns.size(), 0u);
    ASSERT_EQ(procs[0].parameters.size(), 2u);
    for (std::size_t row = 0; row < 2; ++row) {
        const ParameterRow& read = procs[0].parameters[row];
        const ParameterRow& written = one.parameters[row];
        EXPECT_EQ(read.name, written.name) << row;
        EXPECT_EQ(read.direction, written.direction) << row;
        EXPECT_EQ(read.type, written.type) << row;
        EXPECT_EQ(read.size, written.size) << row;
        EXPECT_EQ(read.odbcType, written.odbcType) << row;
    }
    EXPECT_EQ(procs[0].resultColumns[0].name, "Straße");
    EXPECT_EQ(procs[1].parameters.size(), 0u);

    std::ifstream in(m_path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str().find("password"), std::string::npos);
}

// The sets after the first have a key of their own, written only when there
// are some: an entry with one set keeps the bytes earlier versions wrote.
TEST_F(CatalogueFileTest, FurtherResultSetsReadBackInOrderAndOnlyTheyAddAKey)
{
    ProcedureDescription three;
    three.procedure = {"Sales", "Order With Lines"};
    three.resultColumns = {{"OrderID", "Integer", ListedSize::Of(4)}};
    three.furtherResultSets = {{{"Line", "Integer", ListedSize::Of(4)}, {"", "VarWChar", ListedSize::Of(40)}, {"Line", "Integer", ListedSize::Of(4)}},
                               {{"Total \"EUR\"", "Currency", ListedSize::Of(8)}}};
    ProcedureDescription one;
    one.procedure = {"dbo", "usp_One"};
    one.resultColumns = {{"Id", "Integer", ListedSize::Of(4)}};
    ProcedureDescription failed = three;
    failed.procedure = {"dbo", "usp_Failed"};
    failed.error = "probe failed";
    WriteSnapshot({three, one, failed});

    const auto procs = All();
    ASSERT_EQ(procs.size(), 3u);
    EXPECT_EQ(procs[0].ResultSetCount(), 3u);
    ASSERT_EQ(procs[0].resultColumns.size(), 1u);
    EXPECT_EQ(procs[0].resultColumns[0].name, "OrderID");
    ASSERT_EQ(procs[0].furtherResultSets.size(), 2u);
    const auto& lines = procs[0].furtherResultSets[0];
    ASSERT_EQ(lines.size(), 3u);
    for (std::size_t column = 0; column < lines.size(); ++column) {
        EXPECT_EQ(lines[column].name, three.furtherResultSets[0][column].name) << column;
        EXPECT_EQ(lines[column].type, three.furtherResultSets[0][column].type) << column;
        EXPECT_EQ(lines[column].size, three.furtherResultSets[0][column].size) << column;
    }
    ASSERT_EQ(procs[0].furtherResultSets[1].size(), 1u);
    EXPECT_EQ(procs[0].furtherResultSets[1][0].name, "Total \"EUR\"");
    EXPECT_TRUE(procs[1].furtherResultSets.empty());
    EXPECT_TRUE(procs[2].furtherResultSets.empty());  // a failed description keeps no sets

    std::ifstream in(m_path);
    std::stringstream text;
    text << in.rdbuf();
    const std::string written = text.str();
    EXPECT_EQ(written.find("furtherResultSets"), written.rfind("furtherResultSets")) << written;
    EXPECT_NE(written.find("\"resultColumns\": [\n        {\"name\": \"Id\", \"type\": \"Integer\", \"size\": \"4\"}\n"
                           "      ]\n    }"),
              std::string::npos)
        << written;
}

// What a value is, in a JSON Schema's words.
std::string KindOf(const nlohmann::json& value)
{
    if (value.is_number_integer()) return "integer";
    if (value.is_string()) return "string";
    if (value.is_array()) return "array";
    if (value.is_object()) return "object";
    return value.type_name();
}

// Every key of `value` is one the schema lists at its place, with the schema's kind.
void CheckKeys(const nlohmann::json& schema, const nlohmann::json* node, const nlohmann::json& value,
               const std::string& path, std::vector<std::string>& problems)
{
    if (node->contains("$ref"))
        node = &schema.at("$defs").at(node->at("$ref").get<std::string>().substr(std::string("#/$defs/").size()));
    const nlohmann::json kinds = node->contains("type") ? node->at("type") : nlohmann::json::array();
    const nlohmann::json allowed = kinds.is_array() ? kinds : nlohmann::json::array({kinds});
    if (!allowed.empty() && std::find(allowed.begin(), allowed.end(), KindOf(value)) == allowed.end())
        problems.push_back(path + " is " + KindOf(value) + ", not " + kinds.dump());
    if (value.is_object()) {
        for (const auto& [key, item] : value.items()) {
            if (!node->contains("properties") || !node->at("properties").contains(key))
                problems.push_back(path + "." + key + " is not in the schema");
            else
                CheckKeys(schema, &node->at("properties").at(key), item, path + "." + key, problems);
        }
    } else if (value.is_array() && node->contains("items")) {
        for (std::size_t i = 0; i < value.size(); ++i)
            CheckKeys(schema, &node->at("items"), value[i], path + "[" + std::to_string(i) + "]", problems);
    }
}

// The schema in docs/ names every key of the files tolvane-gen writes and of
// the catalogues the project ships, each with its kind.
TEST_F(CatalogueFileTest, TheSchemaKnowsEveryKeyOfWrittenAndShippedFiles)
{
    const fs::path source = TOLVANE_SOURCE_DIR;
    const nlohmann::json schema = nlohmann::json::parse(test::ReadFile(source / "docs/catalogue.schema.json"));

    ProcedureDescription full;
    full.procedure = {"Sales", "Order With Lines"};
    full.parameters = {{"@RETURN_VALUE", Direction::ReturnValue, "int", ListedSize::Of(4), odbc::kInteger}};
    full.resultColumns = {{"OrderID", "Integer", ListedSize::Of(4)}};
    full.furtherResultSets = {{{"Line", "Integer", ListedSize::Of(4)}}};
    full.resultSetNote = {true, "uses a temp table"};
    ProcedureDescription failed;
    failed.procedure = {"dbo", "usp_Failed"};
    failed.error = "probe failed";
    WriteSnapshot({full, failed});

    std::vector<fs::path> files = {m_path, source / "examples/sample-catalogue.json"};
    for (const auto& entry : fs::directory_iterator(source / "tests/generator/golden")) {
        if (entry.is_directory())
            files.push_back(entry.path() / "catalogue.json");
    }
    for (const fs::path& file : files) {
        std::vector<std::string> problems;
        CheckKeys(schema, &schema, nlohmann::json::parse(test::ReadFile(file)), "", problems);
        EXPECT_TRUE(problems.empty()) << file << ":\n  " << testing::PrintToString(problems);
    }
}

TEST_F(CatalogueFileTest, ANameInTheWayOrAMissingFolderIsReported)
{
#ifdef _WIN32
    GTEST_SKIP() << "needs /dev/full, a Linux device that fails every write";
#endif
    CatalogueFileWriter writer;
    EXPECT_FALSE(writer.Open("/dev/full", "Sales", "app"));
    EXPECT_EQ(writer.Failure(), "already exists (--force replaces it)");
    EXPECT_FALSE(writer.Open("/dev/full", "Sales", "app", true));
    EXPECT_EQ(writer.Failure(), "is not a file; it was left alone");
    EXPECT_FALSE(writer.Open("/nonexistent-folder/x.json", "", ""));
}

}  // namespace
}  // namespace tolvane
