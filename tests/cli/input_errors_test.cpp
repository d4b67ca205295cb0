// Usage and input errors: exit code 2, a message that says what is wrong and
// where, and nothing written, not even for the procedures that were fine.

#include <algorithm>
#include <regex>

#include <unistd.h>

#include "CliFixture.h"
#include "support/Utf16Text.h"

namespace fs = std::filesystem;
using namespace tolvane::test;

namespace {

struct InputError {
    const char* label;
    const char* catalogue;                  // nullptr: no catalogue file is written
    std::vector<std::string> args;          // "{catalogue}", "{root}" and "{project}" are replaced;
                                            // "--out" and the folder are added unless given
    std::vector<std::string> mentions;      // each must appear on stderr
    const char* project = nullptr;          // the project file {project}, when given
};

// Two procedures, one of another owner, for the patterns.
const char* const kOwnedProcedures =
    R"({"procedures": [{"name": "usp_Ping"}, {"name": "Order Totals", "owner": "reporting"}]})";

// An object with more keys than are compared one by one: "notes" holds k0 ...
// k39, then `tail`.
std::string ManyKeys(const std::string& tail)
{
    std::string notes;
    for (int i = 0; i < 40; ++i)
        notes += "\"k" + std::to_string(i) + "\": " + std::to_string(i) + ", ";
    return R"({"procedures": [{"name": "usp_A", "notes": {)" + notes + tail + "}}]}";
}

// "repeated key at line 1, column <second>: "<key>" is already at line 1, column <first>".
std::string RepeatedOnLineOne(const std::string& text, const std::string& key, size_t from = 0)
{
    const std::string quoted = "\"" + key + "\"";
    const size_t first = text.find(quoted, from);
    const size_t second = text.find(quoted, first + 1);
    return "repeated key at line 1, column " + std::to_string(second + 1) + ": " + quoted +
           " is already at line 1, column " + std::to_string(first + 1);
}

const std::string kManyKeysRepeated = ManyKeys(R"("k39b": 0, "k7": 7)");
const std::string kManyKeysInner = ManyKeys(R"("inner": {"k1": 1, "x": 2, "x": 3})");

// A project file taking the catalogue beside it.
const char* const kProjectArgs[] = {"--project", "{project}"};

const InputError kInputErrors[] = {
    {"missing_file", nullptr, {"--from", "{root}/absent.json", "--all"}, {"absent.json"}},
    {"folder_as_file", nullptr, {"--from", "{root}", "--all"}, {}},
    {"truncated_json", R"({"procedures": [ {"name": "usp_Ping")", {"--from", "{catalogue}", "--all"}, {}},
    {"top_level_array", "[]", {"--from", "{catalogue}", "--all"}, {}},
    {"empty_object", "{}", {"--from", "{catalogue}", "--all"}, {"no procedure found"}},
    {"misspelt_procedures_key", R"({"Procedures": [{"name": "usp_A"}]})", {"--from", "{catalogue}", "--all"},
     {"no procedure found", "no \"procedures\" list"}},
    {"empty_procedure_list", R"({"procedures": []})", {"--from", "{catalogue}", "--all"},
     {"no procedure found", "list is empty"}},
    // --all that finds nothing (but the server's own) checks nothing: an input error on every road.
    {"empty_list_in_a_check", R"({"procedures": []})", {"--from", "{catalogue}", "--all", "--check"},
     {"no procedure found", "list is empty"}},
    {"only_the_servers_own", R"({"procedures": [{"name": "sp_help", "owner": "sys"}]})",
     {"--from", "{catalogue}", "--all"},
     {"{catalogue}: no procedure found but the server's own"}},
    {"only_the_servers_own_in_a_check", R"({"procedures": [{"name": "sp_help", "owner": "sys"}]})",
     {"--from", "{catalogue}", "--all", "--check", "--procedure", "sys.sp_help"},
     {"no procedure found but the server's own"}},
    {"project_without_include_in_a_check", R"({"procedures": []})", {kProjectArgs[0], kProjectArgs[1], "--check"},
     {"no procedure found"},
     R"({"catalogue": "catalogue.json", "out": "out"})"},
    {"procedure_name_is_a_number",
     R"({"procedures": [
          {"name": "usp_A"},
          {"name": "usp_B"},
          {"name": "usp_C", "parameters": [
            {"name": "@RETURN_VALUE", "direction": "RETURN_VALUE", "type": "int", "size": "4", "odbcType": 4},
            {"name": 42, "direction": "INPUT", "type": "int", "size": "4", "odbcType": 4}]}]})",
     {"--from", "{catalogue}", "--all"},
     {"procedures[2].parameters[1].name"}},
    {"odbc_type_is_text",
     R"({"procedures": [{"name": "usp_A", "parameters": [
          {"name": "@RETURN_VALUE", "direction": "RETURN_VALUE", "type": "int", "size": "4", "odbcType": "4"}]}]})",
     {"--from", "{catalogue}", "--all"},
     {"procedures[0].parameters[0].odbcType"}},
    {"size_is_a_bool",
     R"({"procedures": [{"name": "usp_A"}, {"name": "usp_B", "resultColumns": [
          {"name": "Id", "type": "Integer", "size": true}]}]})",
     {"--from", "{catalogue}", "--all"},
     {"procedures[1].resultColumns[0].size"}},
    {"parameters_is_text",
     R"({"procedures": [{"name": "usp_A"}, {"name": "usp_B", "parameters": "none"}]})",
     {"--from", "{catalogue}", "--all"},
     {"procedures[1].parameters"}},
    {"procedures_is_an_object", R"({"procedures": {"name": "usp_A"}})",
     {"--from", "{catalogue}", "--all"},
     {"procedures"}},
    {"database_is_a_number", R"({"database": 7, "procedures": [{"name": "usp_A"}]})",
     {"--from", "{catalogue}", "--all"},
     {"database"}},
    {"unknown_procedure", kTwoProcedures,
     {"--from", "{catalogue}", "--procedure", "usp_Ping", "--procedure", "usp_Nowhere"},
     {"usp_Nowhere"}},
    {"no_from", kTwoProcedures, {"--all"}, {}},
    {"unknown_option", kTwoProcedures, {"--from", "{catalogue}", "--all", "--bogus"}, {"unknown option --bogus"}},
    {"bad_call_style", kTwoProcedures,
     {"--from", "{catalogue}", "--all", "--call-style", "sideways"},
     {}},

    // A key given twice, at any level, is refused where the repetition is.
    {"repeated_procedure_name", "{\"procedures\": [\n  {\"name\": \"usp_A\", \"name\": \"usp_B\"}]}",
     {"--from", "{catalogue}", "--all"},
     {"repeated key at line 2, column 21: \"name\" is already at line 2, column 4"}},
    {"repeated_procedures_list",
     R"({"procedures": [{"name": "usp_A"}], "database": "Sales", "procedures": [{"name": "usp_B"}]})",
     {"--from", "{catalogue}", "--all"},
     {"repeated key at line 1, column 58: \"procedures\""}},
    {"repeated_key_in_a_parameter",
     R"({"procedures": [{"name": "usp_A", "parameters": [
          {"name": "@RETURN_VALUE", "direction": "RETURN_VALUE", "type": "int", "type": "bit", "odbcType": 4}]}]})",
     {"--from", "{catalogue}", "--all"},
     {"repeated key at line 2, column 81: \"type\""}},
    {"repeated_key_in_an_unknown_field",
     R"({"procedures": [{"name": "usp_A", "notes": [{"x": {"k": 1, "k": 2}}]}]})",
     {"--from", "{catalogue}", "--all"},
     {"repeated key at line 1, column 60: \"k\" is already at line 1, column 52"}},
    {"repeated_key_in_a_large_object", kManyKeysRepeated.c_str(), {"--from", "{catalogue}", "--all"},
     {RepeatedOnLineOne(kManyKeysRepeated, "k7")}},
    {"repeated_key_inside_a_large_object", kManyKeysInner.c_str(), {"--from", "{catalogue}", "--all"},
     {RepeatedOnLineOne(kManyKeysInner, "x")}},
    {"keys_differing_in_case_are_two", R"({"procedures": [{"name": "usp_A", "Name": 5, "name": "usp_B"}]})",
     {"--from", "{catalogue}", "--all"},
     {"repeated key at line 1, column 46: \"name\" is already at line 1, column 18"}},
    {"number_out_of_range", "{\"procedures\": [{\"name\": \"usp_A\", \"parameters\": [\n  {\"size\": 1e400}]}]}",
     {"--from", "{catalogue}", "--all"},
     {"number out of range at line 2, column 12", "1e400"}},

    // Bytes that are not UTF-8, or that would steer the terminal, are escaped.
    {"catalogue_text_not_utf8", "{\"procedures\": [{\"name\": \"usp_\xff\"}]}",
     {"--from", "{catalogue}", "--all"},
     {"line 1, column 31", "usp_\\xff"}},
    {"procedure_name_not_utf8", kTwoProcedures,
     {"--from", "{catalogue}", "--procedure",
      "\xff\x1b[31m|\xc0\xaf|\xed\xa0\x80|\xc2\x9b|\xf4\x90\x80\x80|\xe2\x82|caf\xc3\xa9|\xf0\x9f\x98\x80"},
     {"\\xff\\x1b[31m|\\xc0\\xaf|\\xed\\xa0\\x80|\\xc2\\x9b|\\xf4\\x90\\x80\\x80|\\xe2\\x82|caf\xc3\xa9|\xf0\x9f\x98\x80"}},
    {"option_value_not_utf8", kTwoProcedures,
     {"--from", "{catalogue}", "--all", "--call-style", "side\xffways"},
     {"side\\xffways"}},

    // Each include pattern must take something; --exclude and --owner need not.
    {"include_matches_nothing", kOwnedProcedures,
     {"--from", "{catalogue}", "--include", "usp_*", "--include", "report*", "--include", "usp_Pnig"},
     {"no procedure matches --include 'usp_Pnig'"}},
    {"include_with_a_quote", kOwnedProcedures,
     {"--from", "{catalogue}", "--include", "it's", "--exclude", "nothing"},
     {"no procedure matches --include 'it'\\''s'"}},
    {"include_beside_a_procedure", kOwnedProcedures,
     {"--from", "{catalogue}", "--procedure", "usp_Ping", "--include", "usp_X*"},
     {"no procedure matches --include 'usp_X*'"}},
    {"include_in_a_check", kOwnedProcedures,
     {"--from", "{catalogue}", "--check", "--include", "nothing*"},
     {"no procedure matches --include 'nothing*'"}},
    {"include_in_a_list", kOwnedProcedures,
     {"--from", "{catalogue}", "--list", "--include", "nothing*"},
     {"no procedure matches --include 'nothing*'"}},

    // Folders and the project file.
    {"empty_out", kTwoProcedures, {"--from", "{catalogue}", "--all", "--out", ""}, {"--out", "empty folder name"}},
    {"project_repeated_out", kTwoProcedures, {kProjectArgs[0], kProjectArgs[1]},
     {"tolvane.json: repeated key at line 1, column 47: \"out\" is already at line 1, column 33"},
     R"({"catalogue": "catalogue.json", "out": "out", "out": "/elsewhere"})"},
    {"project_out_with_nul", kTwoProcedures, {kProjectArgs[0], kProjectArgs[1]},
     {"tolvane.json: out must not contain a NUL character"},
     R"({"catalogue": "catalogue.json", "out": "out\u0000/../elsewhere"})"},
    {"project_catalogue_with_nul", kTwoProcedures, {kProjectArgs[0], kProjectArgs[1]},
     {"tolvane.json: catalogue must not contain a NUL character"},
     R"({"catalogue": "catalogue.json\u0000.bak", "out": "out"})"},
    {"project_empty_out", kTwoProcedures, {kProjectArgs[0], kProjectArgs[1]},
     {"tolvane.json: out must name a folder"},
     R"({"catalogue": "catalogue.json", "out": ""})"},
    {"project_empty_include", kTwoProcedures, {kProjectArgs[0], kProjectArgs[1]},
     {"tolvane.json: include is an empty list: leave include out to take every procedure"},
     R"({"catalogue": "catalogue.json", "out": "out", "include": []})"},
    {"project_include_matches_nothing", kTwoProcedures, {kProjectArgs[0], kProjectArgs[1]},
     {"no procedure matches --include 'usp_Pnig' (include of {project})"},
     R"({"catalogue": "catalogue.json", "out": "out", "include": ["usp_*", "usp_Pnig"]})"},
    {"shipped_not_a_flag", R"({"procedures": [{"name": "usp_Ping"}, {"name": "A", "shipped": "yes"}]})",
     {"--from", "{catalogue}", "--all"}, {"procedures[1].shipped must be true or false"}},
    {"output_parameters_unknown", kTwoProcedures, {"--from", "{catalogue}", "--all", "--output-parameters", "inout"},
     {"--output-parameters"}},
    {"project_output_parameters_unknown", kTwoProcedures, {kProjectArgs[0], kProjectArgs[1]},
     {"tolvane.json: outputParameters must be \"output\" or \"inputOutput\""},
     R"({"catalogue": "catalogue.json", "outputParameters": "InputOutput"})"},
    {"project_names_not_an_object", kTwoProcedures, {kProjectArgs[0], kProjectArgs[1]},
     {"tolvane.json: names must be an object"},
     R"({"catalogue": "catalogue.json", "names": ["usp_"]})"},
    {"project_names_unknown_key", kTwoProcedures, {kProjectArgs[0], kProjectArgs[1]},
     {"tolvane.json: names.stripPrefix is not a key of names (stripPrefixes)"},
     R"({"catalogue": "catalogue.json", "names": {"stripPrefix": ["usp_"]}})"},
    {"project_strip_prefixes_not_a_list", kTwoProcedures, {kProjectArgs[0], kProjectArgs[1]},
     {"tolvane.json: names.stripPrefixes must be a list of texts"},
     R"({"catalogue": "catalogue.json", "names": {"stripPrefixes": "usp_"}})"},
    {"project_strip_prefix_not_a_text", kTwoProcedures, {kProjectArgs[0], kProjectArgs[1]},
     {"tolvane.json: names.stripPrefixes[1] must be a text"},
     R"({"catalogue": "catalogue.json", "names": {"stripPrefixes": ["usp_", 5]}})"},
    {"project_strip_prefix_empty", kTwoProcedures, {kProjectArgs[0], kProjectArgs[1]},
     {"tolvane.json: names.stripPrefixes[0] is empty"},
     R"({"catalogue": "catalogue.json", "names": {"stripPrefixes": [""]}})"},
};

// Whether the text is well-formed UTF-8 without control characters but line feeds.
bool IsPrintableUtf8(const std::string& text)
{
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        size_t length = c < 0x80 ? 1 : c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3
                                       : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
        if (length == 0 || i + length > text.size() || (length == 1 && ((c < 0x20 && c != '\n') || c == 0x7F)))
            return false;
        for (size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        }
        if (length == 2 && c == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0)
            return false;  // a C1 control
        i += length;
    }
    return true;
}

void PrintTo(const InputError& error, std::ostream* os) { *os << error.label; }

class InputErrors : public CliTest, public ::testing::WithParamInterface<InputError> {};

TEST_P(InputErrors, ExitTwoWithMessageAndNothingWritten)
{
    const InputError& error = GetParam();
    if (error.catalogue)
        WriteCatalogue(error.catalogue);
    const fs::path project = m_root / "tolvane.json";
    if (error.project)
        WriteFile(project, error.project);
    const auto replaced = [&](std::string text) {
        for (const auto& [key, value] : {std::pair<std::string, std::string>{"{catalogue}", m_catalogue.string()},
                                         {"{root}", m_root.path().string()},
                                         {"{project}", project.string()}}) {
            if (const size_t at = text.find(key); at != std::string::npos)
                text.replace(at, key.size(), value);
        }
        return text;
    };
    std::vector<std::string> args;
    for (const std::string& arg : error.args)
        args.push_back(replaced(arg));
    if (std::find(args.begin(), args.end(), "--out") == args.end() && !error.project) {
        args.push_back("--out");
        args.push_back(m_out.string());
    }

    // Run in the output folder, so that files written into the current folder count too.
    const ProcessResult run = Run(args, InDirectory(m_out.string()));
    EXPECT_EQ(run.exitCode, 2) << run.Describe();
    EXPECT_NE(run.err, "") << "no message on stderr";
    for (const std::string& part : error.mentions)
        EXPECT_TRUE(Contains(run.err, replaced(part))) << "stderr does not name " << replaced(part) << ":\n" << run.err;
    EXPECT_TRUE(IsPrintableUtf8(run.err)) << "stderr is not printable UTF-8:\n" << run.err;
    EXPECT_FALSE(Contains(run.out, "has been created")) << run.out;
    EXPECT_TRUE(ListTree(m_out).empty()) << "files were written";
}

INSTANTIATE_TEST_SUITE_P(Cases, InputErrors, ::testing::ValuesIn(kInputErrors),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(CliTest, FileWithoutReadRightIsAnInputError)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads the file regardless of its rights";
    WriteCatalogue(kTwoProcedures);
    fs::permissions(m_catalogue, fs::perms::none);
    const ProcessResult run = Generate({"--all"});
    EXPECT_EQ(run.exitCode, 2) << run.Describe();
    EXPECT_TRUE(Contains(run.err, "catalogue.json")) << run.err;
    EXPECT_TRUE(ListTree(m_out).empty());
}

// The message of a syntax error must lead the user to the spot.
TEST_F(CliTest, MalformedJsonNamesLineAndColumn)
{
    WriteCatalogue("{\n"
                   "  \"database\": \"Sales\",\n"
                   "  \"procedures\": [ @ ]\n"   // the @ is line 3, column 19
                   "}\n");
    const ProcessResult run = Generate({"--all"});
    EXPECT_EQ(run.exitCode, 2) << run.Describe();
    EXPECT_TRUE(ListTree(m_out).empty());

    std::smatch match;
    int line = -1;
    int column = -1;
    if (std::regex_search(run.err, match, std::regex(R"(line\s*(\d+)\D+?column\s*(\d+))",
                                                     std::regex::icase)) ||
        std::regex_search(run.err, match, std::regex(R"(:(\d+):(\d+))"))) {
        line = std::stoi(match[1]);
        column = std::stoi(match[2]);
    }
    EXPECT_EQ(line, 3) << run.err;
    // Counting from 0 or from 1, or pointing just behind the character: all lead there.
    EXPECT_GE(column, 18) << run.err;
    EXPECT_LE(column, 20) << run.err;
}

}  // namespace

namespace {

TEST_F(CliTest, AUtf16CatalogueGivesTheFilesOfItsUtf8Text)
{
    const std::string catalogue = R"({"database": "Verkauf", "procedures": [{"name": "usp_Gr)"
                                  "\u00f6\u00dfe\", \"parameters\": [{\"name\": \"@RETURN_VALUE\", "
                                  R"("direction": "RETURN_VALUE", "type": "int", "size": "4", "odbcType": 4}]}]})";
    WriteCatalogue(catalogue);
    ASSERT_EQ(Generate({"--all"}).exitCode, 0);
    const std::string header = ReadOut("usp_Gr\u00f6\u00dfe.h"), source = ReadOut("usp_Gr\u00f6\u00dfe.cpp");
    std::filesystem::remove_all(m_out);
    WriteCatalogue(Utf16Le(catalogue));
    const ProcessResult run = Generate({"--all"});
    ASSERT_EQ(run.exitCode, 0) << run.Describe();
    EXPECT_EQ(ReadOut("usp_Gr\u00f6\u00dfe.h"), header);
    EXPECT_EQ(ReadOut("usp_Gr\u00f6\u00dfe.cpp"), source);

    // Its errors are placed in its text; a raw byte of it is never printed.
    WriteCatalogue(Utf16Le("{\"procedures\": [],\n \"procedures\": []}"));
    const ProcessResult repeated = Generate({"--all"});
    EXPECT_EQ(repeated.exitCode, 2);
    EXPECT_EQ(repeated.err, "tolvane-gen: " + m_catalogue.string() +
                                ": repeated key at line 2, column 2: \"procedures\" is already at line 1, column 2\n");
    WriteCatalogue(Utf16Le("{\"procedures\": []}").substr(2));
    const ProcessResult unmarked = Generate({"--all"});
    EXPECT_EQ(unmarked.exitCode, 2);
    EXPECT_EQ(unmarked.err.find('\0'), std::string::npos) << unmarked.Describe();
    WriteCatalogue(std::string("\xFF\xFE{\x00\x00\xD8}\x00", 8));
    const ProcessResult broken = Generate({"--all"});
    EXPECT_EQ(broken.exitCode, 2);
    EXPECT_EQ(broken.err, "tolvane-gen: " + m_catalogue.string() +
                              ": the text is not valid UTF-16 (at byte 5), though it starts with a UTF-16 "
                              "byte-order mark\n");
}

}  // namespace

namespace {

// A NUL byte would end the text for the parser, with what follows never
// read: it is refused where it is, in a file, a UTF-16 file and a pipe
// alike, and a pipe is "standard input" in every message.
TEST_F(CliTest, ANulByteIsNotJsonAndStandardInputIsNamedSoEverywhere)
{
    using namespace std::string_literals;
    const struct {
        const char* label;
        std::string bytes;
        bool standardInput;
        std::string message;  // after "tolvane-gen: <source>: "
    } cases[] = {
        {"after the text", R"({"procedures": [{"name": "a"}]})"s + '\0' + "garbage", false,
         "a NUL byte at line 1, column 32: the text is not JSON"},
        {"between procedures", R"({"procedures": [{"name": "a"})"s + '\0' + R"(, {"name": "b"}]})", false,
         "a NUL byte at line 1, column 30: the text is not JSON"},
        {"UTF-16", Utf16Le("{\"procedures\": [],\n" + "\0"s + "}"), false,
         "a NUL byte at line 2, column 1: the text is not JSON"},
        {"piped", R"({"procedures": [{"name": "a"})"s + '\0' + R"(, {"name": "b"}]})", true,
         "a NUL byte at line 1, column 30: the text is not JSON"},
        {"piped, empty", R"({"procedures": []})", true, "no procedure found (the \"procedures\" list is empty)"},
        {"piped, malformed", R"({"procedures": [)", true, "parse error at line 1, column 17"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        WriteCatalogue(c.bytes);
        const ProcessResult run =
            c.standardInput ? RunProcess("/bin/sh", {"-c", "exec \"$0\" --from - --all --out \"$1\" < \"$2\"", TOLVANE_GEN,
                                                     m_out.string(), m_catalogue.string()})
                            : Generate({"--all"});
        EXPECT_EQ(run.exitCode, 2) << run.Describe();
        const std::string source = c.standardInput ? "standard input" : m_catalogue.string();
        EXPECT_TRUE(Contains(run.err, "tolvane-gen: " + source + ": " + c.message)) << run.err;
        EXPECT_TRUE(ListTree(m_out).empty());
    }
}

}  // namespace
