/*
 * Exercises the reader of JSON project files in-process, without starting the command-line tool.
 * The fixture writes each text to one file in a temporary folder and hands that path to
 * ReadProjectFile, so expected paths and messages can be built from the same path. Accepted texts
 * are checked through the fields of ProjectSettings, refused ones through the exact text of
 * ProjectFileError. The schema test at the end works without the fixture: it tries a fitting and
 * an unfitting value for each property of the JSON schema in docs, then compares the schema's keys
 * with the reader's.
 */
#include "cli/ProjectFile.h"
#include "platform/FileNames.h"

#include "support/TempDir.h"
#include "support/Utf16Text.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace tolvane {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

class ProjectFile : public ::testing::Test {
protected:
    // Each call overwrites the same file, so one test can read several texts in turn. A
    // ProjectFileError passes through to the caller, which ErrorOf relies on.
    ProjectSettings Read(const std::string& json)
    {
        WriteFile(m_file, json);
        return ReadProjectFile(m_file.string());
    }
    // Turns a refusal into a text that can be compared. Only ProjectFileError is caught: another
    // type of exception leaves the helper and fails the test.
    std::string ErrorOf(const std::string& json)
    {
        try {
            Read(json);
        } catch (const ProjectFileError& e) {
            return e.what();
        }
        // Reached only when the text was accepted. It matches no expected message, so a refusal
        // that does not come shows up as an ordinary mismatch.
        return "no error";
    }

    // Must stay above m_file: members are initialised in the order of their declaration, and
    // m_file's initialiser uses m_dir.
    TempDir m_dir;
    std::filesystem::path m_file = m_dir / "tolvane.json";
};

TEST_F(ProjectFile, EveryKeyIsReadAndPathsAreRelativeToTheFile)
{
    const ProjectSettings s = Read(R"({
      "catalogue": "schema/catalogue.json", "out": "generated", "callStyle": "index",
      "login": "app", "passwordEnv": "DB_PASSWORD",
      "include": ["reporting.*", "usp_*"], "exclude": ["*_old"], "owners": ["reporting"]
    })");
    // The two paths are joined to the folder of the project file, not to the current folder:
    // "generated" becomes m_dir / "generated". The texts checked after them come back as written,
    // and passwordEnv gives the name of the variable, not its value.
    EXPECT_EQ(s.catalogue, (m_dir / "schema/catalogue.json").string());
    EXPECT_EQ(s.out, (m_dir / "generated").string());
    EXPECT_EQ(s.callStyle, "index");
    EXPECT_EQ(s.login, "app");
    EXPECT_EQ(s.passwordEnv, "DB_PASSWORD");
    EXPECT_EQ(s.include, (std::vector<std::string>{"reporting.*", "usp_*"}));
    EXPECT_EQ(s.exclude, (std::vector<std::string>{"*_old"}));
    EXPECT_EQ(s.owners, (std::vector<std::string>{"reporting"}));
    EXPECT_FALSE(s.dsn.has_value());
}

using test::Utf16;

TEST_F(ProjectFile, AServerByNameWithItsConnectionKeys)
{
    // In the raw literal the server has two backslashes, which JSON reads as one; the expected
    // "sql01\\SALES" is an ordinary literal and also means one.
    const ProjectSettings s = Read(R"({"server": "sql01\\SALES", "database": "Sales", "driver": "FreeTDS",
        "encrypt": "optional", "trustServerCertificate": false, "caFile": "certs/ca.pem",
        "authentication": "SqlPassword"})");
    EXPECT_EQ(s.server, "sql01\\SALES");
    EXPECT_EQ(s.database, "Sales");
    EXPECT_EQ(s.driver, "FreeTDS");
    EXPECT_EQ(s.encrypt, "optional");
    EXPECT_EQ(s.trustServerCertificate, false);
    EXPECT_EQ(s.caFile, FolderPart(m_file.string()) + "certs/ca.pem");  // relative to the file
    EXPECT_EQ(s.authentication, "SqlPassword");
    EXPECT_FALSE(s.trusted);
    // The word "system" is taken as it stands. Unlike certs/ca.pem above, it gets no folder put in
    // front of it.
    EXPECT_EQ(Read(R"({"server": "sql01", "caFile": "system"})").caFile, "system");
}

TEST_F(ProjectFile, Utf16WithItsMarkIsReadInBothByteOrders)
{
    // Utf16 puts the byte-order mark in front of the text, and the reader has to tell the byte
    // order from it. The last check of this test cuts those two bytes off again with substr(2).
    for (const bool bigEndian : {false, true}) {
        const ProjectSettings s =
            Read(Utf16("{\r\n  \"out\": \"gen/Gr\u00F6\u00DFe\",\r\n  \"include\": [\"usp_\U0001F600*\"],\r\n"
                       "  \"trusted\": true\r\n}\r\n",
                       bigEndian));
        // Joined as text: a narrow path is not UTF-8 on Windows.
        EXPECT_EQ(s.out, FolderPart(m_file.string()) + "gen/Gr\u00F6\u00DFe") << bigEndian;
        // U+1F600 does not fit in 16 bits, so UTF-16 holds it as the pair D83D DE00. Getting the
        // one character back shows that pairs are joined in either byte order.
        EXPECT_EQ(s.include, (std::vector<std::string>{"usp_\U0001F600*"})) << bigEndian;
        EXPECT_EQ(s.trusted, true) << bigEndian;
    }
    // Its places are those of its UTF-8 text.
    EXPECT_EQ(ErrorOf(Utf16("{\"out\": \"a\",\n \"out\": \"b\"}", false)),
              m_file.string() + ": repeated key at line 2, column 2: \"out\" is already at line 1, column 2");
    // A file without the mark is read as UTF-8: its NUL bytes are a syntax error, shown escaped later.
    EXPECT_NE(ErrorOf(Utf16("{}", false).substr(2)), "no error");
}

TEST_F(ProjectFile, DeclaredResultColumnsAreReadInFileOrder)
{
    const ProjectSettings s = Read(R"({"resultColumns": {
      "Integration.GetSaleUpdates": [{"name": "Invoice Date Key", "type": "DBDate", "size": "6"},
                                     {"name": "Total", "type": "Currency", "size": 8}],
      "usp_Empty": []}})");
    // An ASSERT, because the lines below index the list: on a shorter one they would read past its
    // end.
    ASSERT_EQ(s.resultColumns.size(), 2u);
    EXPECT_EQ(s.resultColumns[0].first, "Integration.GetSaleUpdates");
    ASSERT_EQ(s.resultColumns[0].second.size(), 2u);
    EXPECT_EQ(s.resultColumns[0].second[0].name, "Invoice Date Key");
    EXPECT_EQ(s.resultColumns[0].second[0].type, "DBDate");
    // A column's size may be a text or an integer. Here the JSON number 8 must equal the size
    // built from 8; the column before it gives its size as the text "6".
    EXPECT_EQ(s.resultColumns[0].second[1].size, ListedSize::Of(8));
    EXPECT_EQ(s.resultColumns[1].first, "usp_Empty");
    // An empty list of columns is accepted under resultColumns. Under resultSets an empty set is
    // refused, as the error cases below show.
    EXPECT_TRUE(s.resultColumns[1].second.empty());
}

TEST_F(ProjectFile, DeclaredResultSetsKeepTheirOrderAndColumns)
{
    // One level deeper than resultColumns: each procedure has a list of sets, and each set is a
    // list of columns. sets[1][0] below is therefore the first column of the second set, "Line".
    const ProjectSettings s = Read(R"({"resultSets": {
      "Sales.OrderWithLines": [[{"name": "OrderID", "type": "Integer", "size": 4}],
                               [{"name": "Line", "type": "Integer", "size": "4"}, {"name": "", "type": "VarWChar"}]],
      "usp_One": [[{"name": "Id"}]]},
      "resultColumns": {"usp_Other": [{"name": "x"}]}})");
    ASSERT_EQ(s.resultSets.size(), 2u);
    EXPECT_EQ(s.resultSets[0].first, "Sales.OrderWithLines");
    const auto& sets = s.resultSets[0].second;
    ASSERT_EQ(sets.size(), 2u);
    ASSERT_EQ(sets[0].size(), 1u);
    EXPECT_EQ(sets[0][0].name, "OrderID");
    EXPECT_EQ(sets[0][0].size, ListedSize::Of(4));
    ASSERT_EQ(sets[1].size(), 2u);
    EXPECT_EQ(sets[1][0].name, "Line");
    // A column may have an empty name and is kept in its place. An empty procedure name is
    // refused.
    EXPECT_EQ(sets[1][1].name, "");
    EXPECT_EQ(sets[1][1].type, "VarWChar");
    // Without a size key the column is still read, and the text of its size is empty.
    EXPECT_EQ(sets[1][1].size.text, "");
    EXPECT_EQ(s.resultSets[1].first, "usp_One");
    ASSERT_EQ(s.resultSets[1].second.size(), 1u);
    // The two keys are read apart.
    ASSERT_EQ(s.resultColumns.size(), 1u);
    EXPECT_EQ(s.resultColumns[0].first, "usp_Other");
}

TEST_F(ProjectFile, AbsentKeysStayEmptyAndAbsolutePathsStay)
{
    const ProjectSettings s = Read(R"({"dsn": "Sales", "out": "/srv/generated"})");
    EXPECT_EQ(s.dsn, "Sales");
    EXPECT_EQ(s.out, "/srv/generated");
    // These are optionals, so a list given as empty would count as present and fail here. The
    // difference matters to include: absent it takes every procedure, given as an empty list it is
    // an error.
    EXPECT_FALSE(s.catalogue || s.login || s.passwordEnv || s.callStyle || s.include || s.exclude || s.owners);
}

// Messages point into the JSON with a path whose indexes count from 0: resultSets.usp_A[1][0] is
// the first column of the second set of usp_A.
TEST_F(ProjectFile, ErrorsNameTheFileAndThePlace)
{
    struct ErrorCase {
        const char* label;
        // A std::string and not a const char*, because the UTF-16 cases contain NUL bytes. They
        // are built with an explicit length; a plain C string would end at the first NUL.
        std::string json;
        const char* message;  // after "<file>: "
    };
    const ErrorCase cases[] = {
        {"syntax", "{\n  \"out\": \"gen\",\n  \"include\": [ @ ]\n}\n",
         "parse error at line 3, column 16: syntax error while parsing value - invalid literal; last read: "
         "'\"include\": [ @'"},
        {"truncated", "{\"out\": \"gen\"", "parse error at line 1, column 14: syntax error while parsing object - "
                                           "unexpected end of input; expected '}'"},
        {"top level", "[]", "the top level must be an object"},
        {"unknown key", R"({"out": "gen", "outDir": "gen"})", "outDir is not a key of a project file"},
        {"text as number", R"({"out": 5})", "out must be a text"},
        {"list as text", R"({"include": "reporting.*"})", "include must be a list of texts"},
        {"list item", R"({"exclude": ["a", 2]})", "exclude[1] must be a text"},
        {"call style", R"({"callStyle": "Name"})", "callStyle must be \"name\" or \"index\""},
        {"two sources", R"({"dsn": "Sales", "catalogue": "c.json"})", "give either dsn or catalogue, not both"},
        {"server and dsn", R"({"server": "sql01", "dsn": "Sales"})", "give one of server, dsn and catalogue"},
        {"database with dsn", R"({"dsn": "Sales", "database": "Other"})",
         "database goes with server or catalogue: a data source names its own"},
        {"encrypt", R"({"server": "sql01", "encrypt": "yes"})",
         "encrypt must be \"optional\", \"mandatory\" or \"strict\""},
        {"trust as text", R"({"trustServerCertificate": "yes"})", "trustServerCertificate must be true or false"},
        {"password", R"({"password": "s3cret"})",
         "password is not kept in a project file; name its environment variable with passwordEnv"},
        {"repeated key", "{\"out\": \"gen\",\n \"out\": \"/elsewhere\"}",
         "repeated key at line 2, column 2: \"out\" is already at line 1, column 2"},
        {"repeated list", R"({"include": ["a"], "include": ["b"]})",
         "repeated key at line 1, column 20: \"include\" is already at line 1, column 2"},
        {"number out of range", "{\"out\":\n -1e999}", "number out of range at line 2, column 2: "
                                                          "number overflow parsing '-1e999'"},
        {"NUL in a path", R"({"catalogue": "a.json\u0000b"})", "catalogue must not contain a NUL character"},
        {"NUL in a list", R"({"exclude": ["a", "b\u0000"]})", "exclude[1] must not contain a NUL character"},
        {"empty out", R"({"out": ""})", "out must name a folder (without out the files go to the current folder)"},
        {"empty include", R"({"include": []})", "include is an empty list: leave include out to take every procedure"},
        {"list in a list", R"({"owners": [["dbo"]]})", "owners[0] must be a text"},
        {"object as text", R"({"login": {"name": "app"}})", "login must be a text"},
        {"trusted as text", R"({"trusted": "yes"})", "trusted must be true or false"},
        {"trusted with a login", R"({"trusted": true, "login": "app"})",
         "trusted logs in with the Windows account: give no login or passwordEnv with it"},
        {"trusted with a password", R"({"passwordEnv": "PW", "trusted": true})",
         "trusted logs in with the Windows account: give no login or passwordEnv with it"},
        {"UTF-16 cut in a character", std::string("\xFF\xFE{\0\"\0o", 7),
         "the text is not valid UTF-16 (at byte 7), though it starts with a UTF-16 byte-order mark"},
        {"UTF-16 half a pair", std::string("\xFF\xFE{\0\"\0\x00\xDC\"\0:\0\"\0\"\0}\0", 18),
         "the text is not valid UTF-16 (at byte 7), though it starts with a UTF-16 byte-order mark"},
        {"columns as list", R"({"resultColumns": [{"name": "x"}]})",
         "resultColumns must be an object that names procedures"},
        {"columns of a procedure", R"({"resultColumns": {"usp_A": {"name": "x"}}})",
         "resultColumns.usp_A must be a list of columns"},
        {"column as text", R"({"resultColumns": {"usp_A": ["x"]}})", "resultColumns.usp_A[0] must be an object"},
        {"column key", R"({"resultColumns": {"usp_A": [{"name": "x", "width": 4}]}})",
         "resultColumns.usp_A[0].width is not a key of a column (name, type, size)"},
        {"column type", R"({"resultColumns": {"usp_A": [{"name": "x"}, {"type": 3}]}})",
         "resultColumns.usp_A[1].type must be a text"},
        {"repeated procedure", "{\"resultColumns\": {\"a\": [],\n \"a\": []}}",
         "repeated key at line 2, column 2: \"a\" is already at line 1, column 20"},
        {"sets as list", R"({"resultSets": [[{"name": "x"}]]})",
         "resultSets must be an object that names procedures"},
        {"sets of a procedure", R"({"resultSets": {"usp_A": {"name": "x"}}})",
         "resultSets.usp_A must be a list of result sets"},
        {"set as columns", R"({"resultSets": {"usp_A": [{"name": "x"}]}})",
         "resultSets.usp_A[0] must be a list of columns"},
        {"column of a set as text", R"({"resultSets": {"usp_A": [[{"name": "x"}], ["y"]]}})",
         "resultSets.usp_A[1][0] must be an object"},
        {"column key of a set", R"({"resultSets": {"usp_A": [[{"name": "x"}], [{"name": "y"}, {"width": 4}]]}})",
         "resultSets.usp_A[1][1].width is not a key of a column (name, type, size)"},
        {"column size of a set", R"({"resultSets": {"usp_A": [[{"size": true}]]}})",
         "resultSets.usp_A[0][0].size must be a text or an integer"},
        {"NUL in a set's column", R"({"resultSets": {"usp_A": [[{"name": "a\u0000"}]]}})",
         "resultSets.usp_A[0][0].name must not contain a NUL character"},
        {"no sets", R"({"resultSets": {"usp_A": []}})", "resultSets.usp_A must list at least one result set"},
        {"set without columns", R"({"resultSets": {"usp_A": [[{"name": "x"}], []]}})",
         "resultSets.usp_A[1] must hold at least one column"},
        {"unnamed procedure in sets", R"({"resultSets": {"": [[{"name": "x"}]]}})",
         "resultSets must name each procedure"},
    };
    // The whole message is compared, so a change to the reader's wording has to be made in the
    // table as well.
    for (const ErrorCase& c : cases)
        EXPECT_EQ(ErrorOf(c.json), m_file.string() + ": " + c.message) << c.label;
}

TEST_F(ProjectFile, AMissingFileCannotBeRead)
{
    EXPECT_THROW(ReadProjectFile((m_dir / "absent.json").string()), ProjectFileError);
    // A folder exists but is no file. On Linux it can be opened as a stream and only reading it
    // fails, so a check of the opening alone would not notice.
    EXPECT_THROW(ReadProjectFile(m_dir.path().string()), ProjectFileError);
}

// Editors check project files against the published schema: it must know
// exactly the keys the reader knows, with the same kinds of value.
TEST(ProjectFileSchema, HasTheReadersKeysAndKinds)
{
    // Read from the source tree, so the test needs that tree where it runs and not just the built
    // program.
    const nlohmann::json schema =
        nlohmann::json::parse(ReadFile(std::filesystem::path(TOLVANE_SOURCE_DIR) / "docs/tolvane.schema.json"));
    // This makes an editor refuse a key the schema does not list, as the reader refuses outDir
    // above.
    EXPECT_EQ(schema.at("additionalProperties"), false);
    std::vector<std::string> keys;
    for (const auto& [key, property] : schema.at("properties").items()) {
        keys.push_back(key);
        // Each key, given a value of the schema's kind, is read; of another kind, refused.
        TempDir dir;
        const std::filesystem::path file = dir / "tolvane.json";
        // A property without a "type" gives "" here and in the checks below, so it is handled as a
        // text or, if it has an enum, by the enum's first value.
        const bool isList = property.value("type", "") == "array";
        if (property.value("type", "") == "object") {
            // An object key shows its form in "examples"; without one it is a list of columns by procedure.
            const std::string example = property.contains("examples")
                                            ? property.at("examples").at(0).dump()
                                            : R"({"p": [{"name": "x", "type": "Integer", "size": 4}]})";
            WriteFile(file, "{\"" + key + "\": " + example + "}");
            EXPECT_NO_THROW(ReadProjectFile(file.string())) << key;
            // A list is the wrong kind for an object key, whatever the list holds.
            WriteFile(file, "{\"" + key + "\": [\"x\"]}");
            EXPECT_THROW(ReadProjectFile(file.string()), ProjectFileError) << key;
            continue;
        }
        const bool isFlag = property.value("type", "") == "boolean";
        // Picks the fitting value as JSON text. A property with an enum gets its own first value,
        // since "x" would be refused where only certain texts are allowed; dump() keeps the
        // quotes.
        const std::string good = isList ? R"(["x"])"
                                 : isFlag ? "true"
                                 : property.contains("enum") ? property.at("enum").at(0).dump() : "\"x\"";
        // The key stands alone in the file, so it must also be acceptable without any other key
        // beside it.
        WriteFile(file, "{\"" + key + "\": " + good + "}");
        EXPECT_NO_THROW(ReadProjectFile(file.string())) << key;
        // The wrong kind is a text for a list or a flag, and a list for a text.
        WriteFile(file, "{\"" + key + "\": " + (isList || isFlag ? "\"x\"" : "[\"x\"]") + "}");
        EXPECT_THROW(ReadProjectFile(file.string()), ProjectFileError) << key;
    }
    // Both lists are sorted because only their content counts. A key known to just one side makes
    // them differ.
    std::vector<std::string> read = ProjectFileKeys();
    std::sort(keys.begin(), keys.end());
    std::sort(read.begin(), read.end());
    EXPECT_EQ(keys, read);
}

}  // namespace
}  // namespace tolvane
