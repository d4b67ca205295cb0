// The generated wrappers must be valid C++: each generated source file, and
// one translation unit including every generated header, is type-checked by
// g++ against the test-only runtime declaration in runtime/.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "support/RunProcess.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using namespace tolvane::test;

namespace {

const fs::path kRuntimeDir = fs::path(TOLVANE_TEST_DATA) / "generator" / "runtime";
const fs::path kGoldenRoot = fs::path(TOLVANE_TEST_DATA) / "generator" / "golden";
const fs::path kSampleCatalogue = fs::path(TOLVANE_SOURCE_DIR) / "examples" / "sample-catalogue.json";
constexpr const char* kPasswordVariable = "TOLVANE_CHECK_PASSWORD";

// Texts that only ever land inside string literals: any quote, backslash or
// control byte that reached the source unescaped would break the literal.
const char* const kLiteralTextsCatalogue = R"json({
  "database": "Sales \"EU\"\\2024",
  "login": "first\nsecond\rthird\ttab\u0001\u001fend",
  "procedures": [
    {
      "name": "usp_Literals",
      "parameters": [
        {"name": "@RETURN_VALUE", "direction": "RETURN_VALUE", "type": "int", "size": "4", "odbcType": 4},
        {"name": "@Code", "direction": "INPUT", "type": "varchar", "size": "10", "odbcType": 12},
        {"name": "@Count", "direction": "OUTPUT", "type": "bigint", "size": "8", "odbcType": -5}
      ],
      "resultColumns": [
        {"name": "Code", "type": "VarChar", "size": "10"}
      ]
    }
  ]
})json";

// Names a real catalogue can hold that are no C++ identifiers as they
// stand, beyond those of the golden case hostile_names_by_name: other
// scripts, keywords, and names of 300 characters (too long for a file name,
// so the procedure's name stays shorter).
std::string WideNamesCatalogue()
{
    const std::string longName = [] {
        std::string name;
        while (name.size() < 300)
            name += "Quarterly Revenue Per Region ";
        return name.substr(0, 300);
    }();
    const std::string longProcedure = longName.substr(0, 200);
    const std::string returnValue =
        R"j({"name": "@RETURN_VALUE", "direction": "RETURN_VALUE", "type": "int", "size": "4", "odbcType": 4})j";
    return R"j({"database": "Sales", "login": "app", "procedures": [
  {"name": "Заказы клиента", "parameters": [)j" + returnValue + R"j(,
     {"name": "@Дата с", "direction": "INPUT", "type": "datetime", "size": "16", "odbcType": 11},
     {"name": "@Größe", "direction": "OUTPUT", "type": "int", "size": "4", "odbcType": 4}],
   "resultColumns": [{"name": "Straße", "type": "VarWChar", "size": "40"},
                     {"name": "Größe (kg)", "type": "Numeric", "size": "19"},
                     {"name": "Название", "type": "VarWChar", "size": "100"}]},
  {"name": "class", "parameters": [)j" + returnValue + R"j(,
     {"name": "@class", "direction": "INPUT", "type": "int", "size": "4", "odbcType": 4},
     {"name": "@int", "direction": "OUTPUT", "type": "int", "size": "4", "odbcType": 4},
     {"name": "@return", "direction": "PARAM_OUTPUT", "type": "int", "size": "4", "odbcType": 4}],
   "resultColumns": [{"name": "int", "type": "Integer", "size": "4"},
                     {"name": "class", "type": "Integer", "size": "4"},
                     {"name": "return", "type": "Integer", "size": "4"}]},
  {"name": "int", "parameters": [)j" + returnValue + R"j(],
   "resultColumns": [{"name": "struct", "type": "Integer", "size": "4"}]},
  {"name": "Semi;Colon;Name", "parameters": [)j" + returnValue + R"j(,
     {"name": "@Total (EUR)", "direction": "INPUT", "type": "money", "size": "8", "odbcType": 3},
     {"name": "@Total(EUR)", "direction": "INPUT", "type": "money", "size": "8", "odbcType": 3}]},
  {"name": ")j" + longProcedure + R"j(", "parameters": [)j" + returnValue + R"j(,
     {"name": "@)j" + longName + R"j(", "direction": "INPUT", "type": "varchar", "size": "300", "odbcType": 12},
     {"name": "@)j" + longName + R"j(", "direction": "INPUT", "type": "varchar", "size": "300", "odbcType": 12}],
   "resultColumns": [{"name": ")j" + longName + R"j(", "type": "VarChar", "size": "300"},
                     {"name": ")j" + longName + R"j(", "type": "VarChar", "size": "300"}]}
]})j";
}

// Sets after a first whose columns are unknown: the later sets still get
// their types and loops, and the example declares what the first would have.
const char* const kFirstSetUnknownCatalogue = R"json({
  "database": "Sales",
  "procedures": [
    {
      "name": "usp_Later Sets",
      "parameters": [
        {"name": "@RETURN_VALUE", "direction": "RETURN_VALUE", "type": "int", "size": "4", "odbcType": 4},
        {"name": "@Id", "direction": "INPUT", "type": "int", "size": "4", "odbcType": 4}
      ],
      "resultColumnsUnknown": "uses a temp table",
      "furtherResultSets": [[{"name": "Id", "type": "Integer", "size": "4"}, {"name": "", "type": "Integer", "size": "4"}],
                            [{"name": "int", "type": "Integer", "size": "4"}]]
    }
  ]
})json";

// A project file that declares two result sets for every procedure of a catalogue.
std::string EverySetDeclared(const fs::path& catalogue)
{
    nlohmann::json sets = nlohmann::json::object();
    const nlohmann::json described = nlohmann::json::parse(ReadFile(catalogue));
    for (const nlohmann::json& entry : described.at("procedures")) {
        const std::string owner = entry.value("owner", "dbo");
        const std::string name = entry.value("name", "");
        sets[owner == "dbo" ? name : owner + "." + name] = nlohmann::json::parse(
            R"([[{"name": "Id", "type": "Integer", "size": 4}], [{"name": "Line No", "type": "Integer", "size": 4}]])");
    }
    nlohmann::json project = nlohmann::json::object();
    project["resultSets"] = sets;
    return project.dump();
}

struct Generation {
    std::string label;
    fs::path catalogue;               // empty: use inlineCatalogue
    std::string inlineCatalogue;
    std::vector<std::string> args;
    std::string inlineProject;        // read with --project when given
    std::string inEveryHeader;        // a text each generated header must hold
};

void PrintTo(const Generation& generation, std::ostream* os) { *os << generation.label; }

std::vector<Generation> Generations()
{
    std::vector<Generation> all;
    std::error_code error;
    std::vector<fs::path> cases;
    for (const auto& entry : fs::directory_iterator(kGoldenRoot, error))
        if (entry.is_directory())
            cases.push_back(entry.path());
    std::sort(cases.begin(), cases.end());
    for (const fs::path& dir : cases) {
        std::vector<std::string> args = SplitCommandLine(ReadFile(dir / "args"));
        if (fs::exists(dir / "tolvane.json")) {
            args.push_back("--project");
            args.push_back((dir / "tolvane.json").string());
        }
        all.push_back({"golden_" + dir.filename().string(), dir / "catalogue.json", {}, args});
    }

    all.push_back({"sample_catalogue_by_name", kSampleCatalogue, {}, {"--all"}});
    all.push_back({"sample_catalogue_by_index", kSampleCatalogue, {},
                   {"--all", "--call-style", "index"}});
    all.push_back({"literal_texts", {}, kLiteralTextsCatalogue,
                   {"--all", "--password-env", kPasswordVariable}});
    // The golden run is by name; the index style writes other lines for the same names.
    all.push_back({"hostile_names_by_index", kGoldenRoot / "hostile_names_by_name" / "catalogue.json", {},
                   {"--all", "--call-style", "index"}});
    for (const char* style : {"name", "index"})
        all.push_back({std::string("sample_catalogue_every_set_declared_by_") + style, kSampleCatalogue, {},
                       {"--all", "--call-style", style}, EverySetDeclared(kSampleCatalogue),
                       "    bool GetNextRecordSet2("});
    all.push_back({"first_set_unknown_by_name", {}, kFirstSetUnknownCatalogue, {"--all"}});
    all.push_back({"first_set_unknown_by_index", {}, kFirstSetUnknownCatalogue, {"--all", "--call-style", "index"}});
    // Input/output parameters get a setter beside the getter: hostile names must not clash there.
    for (const char* style : {"name", "index"})
        all.push_back({std::string("hostile_names_input_output_by_") + style,
                       kGoldenRoot / "hostile_names_by_name" / "catalogue.json", {},
                       {"--all", "--output-parameters", "inputOutput", "--call-style", style}});
    all.push_back({"wide_names_by_name", {}, WideNamesCatalogue(), {"--all"}});
    all.push_back({"wide_names_by_index", {}, WideNamesCatalogue(), {"--all", "--call-style", "index"}});
    return all;
}

ProcessResult SyntaxCheck(const fs::path& file, const fs::path& outDir,
                          const std::vector<std::string>& extra = {})
{
    std::vector<std::string> args = {"-std=c++17", "-fsyntax-only", "-I" + kRuntimeDir.string(),
                                     "-I" + outDir.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(file.string());
    return RunProcess("g++", args);
}

class GeneratedCode : public ::testing::TestWithParam<Generation> {};

TEST_P(GeneratedCode, CompilesAgainstRuntimeDeclaration)
{
    const Generation& generation = GetParam();
    TempDir work;
    fs::path catalogue = generation.catalogue;
    if (catalogue.empty()) {
        catalogue = work / "catalogue.json";
        WriteFile(catalogue, generation.inlineCatalogue);
    } else if (!fs::exists(catalogue)) {
        GTEST_SKIP() << catalogue << " does not exist yet";
    }
    const fs::path out = work / "out";
    fs::create_directory(out);

    std::vector<std::string> args = {"--from", catalogue.string(), "--out", out.string()};
    args.insert(args.end(), generation.args.begin(), generation.args.end());
    if (!generation.inlineProject.empty()) {
        WriteFile(work / "tolvane.json", generation.inlineProject);
        args.insert(args.end(), {"--project", (work / "tolvane.json").string()});
    }
    // The golden cases' arguments name the golden tests' variable: an unset one is an error.
    ProcessOptions environment = WithEnv(kPasswordVariable, "pass\"word\\with\x01 odd\tbytes");
    environment.env.emplace_back("TOLVANE_GOLDEN_PASSWORD", environment.env.front().second);
    const ProcessResult run = RunProcess(TOLVANE_GEN, args, environment);
    ASSERT_EQ(run.exitCode, 0) << run.Describe();

    std::vector<fs::path> sources;
    std::vector<fs::path> headers;
    for (const auto& entry : fs::directory_iterator(out)) {
        if (entry.path().extension() == ".cpp")
            sources.push_back(entry.path());
        else if (entry.path().extension() == ".h")
            headers.push_back(entry.path());
    }
    std::sort(sources.begin(), sources.end());
    std::sort(headers.begin(), headers.end());
    if (!generation.inEveryHeader.empty()) {
        for (const fs::path& header : headers)
            EXPECT_NE(ReadFile(header).find(generation.inEveryHeader), std::string::npos) << header.filename();
    }
    ASSERT_FALSE(sources.empty()) << "nothing generated: " << run.Describe();
    EXPECT_EQ(sources.size(), headers.size());

    for (const fs::path& source : sources) {
        // The debug build adds the THIS_FILE and DEBUG_NEW block.
        for (const std::vector<std::string>& defines :
             {std::vector<std::string>{}, std::vector<std::string>{"-D_DEBUG"}}) {
            const ProcessResult check = SyntaxCheck(source, out, defines);
            EXPECT_EQ(check.exitCode, 0)
                << source.filename() << (defines.empty() ? "" : " with -D_DEBUG") << ":\n"
                << check.err;
        }
    }

    // Every header twice: the include guards must hold, and the headers of
    // one catalogue must not clash with each other.
    std::string unit = "#include \"stdafx.h\"\n#include \"adodatabase.h\"\n";
    for (int round = 0; round < 2; ++round)
        for (const fs::path& header : headers)
            unit += "#include \"" + header.filename().string() + "\"\n";
    const fs::path unitPath = work / "all_headers.cpp";
    WriteFile(unitPath, unit);
    const ProcessResult check = SyntaxCheck(unitPath, out);
    EXPECT_EQ(check.exitCode, 0) << "the headers together:\n" << check.err;
}

INSTANTIATE_TEST_SUITE_P(Procedures, GeneratedCode, ::testing::ValuesIn(Generations()),
                         [](const ::testing::TestParamInfo<Generation>& info) {
                             std::string name = info.param.label;
                             for (char& c : name)
                                 if (!isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

}  // namespace
