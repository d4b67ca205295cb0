// Usage and input errors: exit code 2, a message that says what is wrong and
// where, and nothing written, not even for the procedures that were fine.

#include <regex>

#include <unistd.h>

#include "CliFixture.h"

namespace fs = std::filesystem;
using namespace tolvane::test;

namespace {

struct InputError {
    const char* label;
    const char* catalogue;                  // nullptr: no catalogue file is written
    std::vector<std::string> args;          // "{catalogue}" and "{root}" are replaced
    std::vector<std::string> mentions;      // each must appear on stderr
};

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
};

void PrintTo(const InputError& error, std::ostream* os) { *os << error.label; }

class InputErrors : public CliTest, public ::testing::WithParamInterface<InputError> {};

TEST_P(InputErrors, ExitTwoWithMessageAndNothingWritten)
{
    const InputError& error = GetParam();
    if (error.catalogue)
        WriteCatalogue(error.catalogue);
    std::vector<std::string> args;
    for (std::string arg : error.args) {
        for (const auto& [key, value] : {std::pair<std::string, std::string>{"{catalogue}", m_catalogue.string()},
                                         {"{root}", m_root.path().string()}}) {
            if (const size_t at = arg.find(key); at != std::string::npos)
                arg.replace(at, key.size(), value);
        }
        args.push_back(arg);
    }
    args.push_back("--out");
    args.push_back(m_out.string());

    const ProcessResult run = Run(args);
    EXPECT_EQ(run.exitCode, 2) << run.Describe();
    EXPECT_NE(run.err, "") << "no message on stderr";
    for (const std::string& part : error.mentions)
        EXPECT_TRUE(Contains(run.err, part)) << "stderr does not name " << part << ":\n" << run.err;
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
