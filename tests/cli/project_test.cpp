// A project file holds what the options hold; options given on the command
// line override it, and its paths are relative to its folder.

#include "CliFixture.h"

namespace fs = std::filesystem;
using namespace tolvane::test;

namespace {

class ProjectRun : public CliTest {
protected:
    void SetUp() override
    {
        CliTest::SetUp();
        WriteCatalogue(kTwoProcedures);
        fs::create_directory(m_project);
    }

    // A project in its own folder, naming the catalogue by a path relative to it.
    void WriteProject(const std::string& extra)
    {
        WriteFile(m_project / "tolvane.json",
                  R"({"catalogue": "../catalogue.json", "out": "../out")" + extra + "}");
    }

    fs::path m_project = m_root / "project";
};

TEST_F(ProjectRun, TakesEveryProcedureIntoTheFoldersItNames)
{
    WriteProject("");
    const ProcessResult run = Run({"--project", (m_project / "tolvane.json").string()});
    ASSERT_EQ(run.exitCode, 0) << run.Describe();
    EXPECT_EQ(ListTree(m_out), (std::set<std::string>{"OrderTotals.cpp", "OrderTotals.h", "usp_Ping.cpp", "usp_Ping.h"}));
}

TEST_F(ProjectRun, IsFoundInTheCurrentFolderWhenNoSourceIsGiven)
{
    WriteProject(R"(, "include": ["usp_*"])");
    const ProcessResult run = Run({}, InDirectory(m_project.string()));
    ASSERT_EQ(run.exitCode, 0) << run.Describe();
    EXPECT_EQ(run.out, CreatedReport("../out/usp_Ping.h", "../out/usp_Ping.cpp"));
}

TEST_F(ProjectRun, CommandLineOptionsOverrideTheFile)
{
    WriteProject(R"(, "include": ["usp_*"], "callStyle": "index", "login": "fromfile")");
    const fs::path elsewhere = m_root / "elsewhere";
    const ProcessResult run = Run({"--project", (m_project / "tolvane.json").string(), "--out", elsewhere.string(),
                                   "--procedure", "Order Totals", "--call-style", "name", "--login", "given"});
    ASSERT_EQ(run.exitCode, 0) << run.Describe();
    EXPECT_TRUE(ListTree(m_out).empty());
    EXPECT_EQ(ListTree(elsewhere), (std::set<std::string>{"OrderTotals.cpp", "OrderTotals.h"}));
    const std::string source = ReadFile(elsewhere / "OrderTotals.cpp");
    EXPECT_TRUE(Contains(source, "_T(\"given\")")) << source;
    EXPECT_TRUE(Contains(source, "Set_CustomerId")) << "call style by name";
}

TEST_F(ProjectRun, IncludeOnTheCommandLineReplacesTheFilesAndExcludeStays)
{
    WriteProject(R"(, "include": ["usp_*"], "exclude": ["*ping"])");
    const ProcessResult run = Run({"--project", (m_project / "tolvane.json").string(), "--include", "*"});
    ASSERT_EQ(run.exitCode, 0) << run.Describe();
    EXPECT_EQ(ListTree(m_out), (std::set<std::string>{"OrderTotals.cpp", "OrderTotals.h"}));
}

TEST_F(ProjectRun, AnErrorInTheFileIsAUsageErrorAndWritesNothing)
{
    WriteFile(m_project / "tolvane.json", R"({"catalogue": "../catalogue.json", "outDir": "../out"})");
    const ProcessResult run = Run({"--project", (m_project / "tolvane.json").string()});
    EXPECT_EQ(run.exitCode, 2) << run.Describe();
    EXPECT_EQ(run.err, "tolvane-gen: " + (m_project / "tolvane.json").string() +
                           ": outDir is not a key of a project file\n");
    EXPECT_TRUE(ListTree(m_out).empty());
}

// resultSets gives every set and is reported; resultColumns replaces only
// the first and keeps the sets the catalogue has after it.
TEST_F(ProjectRun, DeclaredResultSetsReplaceEveryDescribedSetAndAreReported)
{
    std::string catalogue = kTwoProcedures;
    const std::string first = R"("resultColumns": [
        {"name": "Order Date", "type": "DBTimeStamp", "size": "16"}
      ])";
    catalogue.replace(catalogue.find(first), first.size(),
                      first + R"(, "furtherResultSets": [[{"name": "Described", "type": "Integer", "size": "4"}]])");
    WriteCatalogue(catalogue);
    WriteProject(R"(, "resultSets": {"order totals": [[{"name": "Id", "type": "Integer", "size": 4}],
                                                      [{"name": "Line", "type": "Integer", "size": 4},
                                                       {"name": "Qty", "type": "Numeric", "size": 19}]]})");
    const ProcessResult run = Run({"--project", (m_project / "tolvane.json").string()});
    ASSERT_EQ(run.exitCode, 0) << run.Describe();
    EXPECT_EQ(run.err, "Order Totals: result sets declared in the project file (2 result sets: 1 and 2 columns)\n");
    const std::string header = ReadOut("OrderTotals.h");
    EXPECT_TRUE(Contains(header, "    _variant_t vId; // Integer\r\n")) << header;
    EXPECT_TRUE(Contains(header, "    _variant_t vQty;  // Numeric\r\n")) << header;
    EXPECT_FALSE(Contains(header, "vOrderDate")) << header;
    EXPECT_FALSE(Contains(header, "vDescribed")) << header;

    fs::remove_all(m_out);
    WriteProject(R"(, "resultColumns": {"Order Totals": [{"name": "Id", "type": "Integer", "size": 4}]})");
    const ProcessResult firstOnly = Run({"--project", (m_project / "tolvane.json").string()});
    ASSERT_EQ(firstOnly.exitCode, 0) << firstOnly.Describe();
    EXPECT_EQ(firstOnly.err, "");
    const std::string kept = ReadOut("OrderTotals.h");
    EXPECT_TRUE(Contains(kept, "    _variant_t vId; // Integer\r\n")) << kept;
    EXPECT_TRUE(Contains(kept, "    _variant_t vDescribed; // Integer\r\n")) << kept;
    EXPECT_TRUE(Contains(kept, "    bool NextResultSet();\r\n")) << kept;
}

TEST_F(ProjectRun, ADeclarationThatCannotApplyIsAUsageError)
{
    const std::string set = R"([[{"name": "Id", "type": "Integer", "size": 4}]])";
    const struct {
        const char* label;
        std::string declarations;
        std::string message;
    } cases[] = {
        {"both keys", R"("resultColumns": {"Order Totals": []}, "resultSets": {"order totals": )" + set + "}",
         "resultSets in the project file names order totals, which resultColumns declares already as Order Totals"},
        {"two names of one procedure", R"("resultSets": {"Order Totals": )" + set + R"(, "ORDER TOTALS": )" + set + "}",
         "resultSets in the project file names ORDER TOTALS, which resultSets declares already as Order Totals"},
        {"unknown procedure", R"("resultSets": {"usp_Nowhere": )" + set + "}",
         "resultSets in the project file: no procedure named \"usp_Nowhere\""},
        {"not chosen", R"("include": ["usp_*"], "resultSets": {"Order Totals": )" + set + "}",
         "resultSets in the project file names Order Totals, which this run does not choose"},
        {"bad entry", R"("resultSets": {"Order Totals": [[{"name": "Id"}], []]})",
         (m_project / "tolvane.json").string() + ": resultSets.Order Totals[1] must hold at least one column"},
    };
    for (const auto& c : cases) {
        WriteProject(", " + c.declarations);
        const ProcessResult run = Run({"--project", (m_project / "tolvane.json").string()});
        EXPECT_EQ(run.exitCode, 2) << c.label << ": " << run.Describe();
        EXPECT_TRUE(Contains(run.err, c.message)) << c.label << ": " << run.err;
        EXPECT_TRUE(ListTree(m_out).empty()) << c.label;
    }
}

// One project file serves the live snapshot and the build from it: its "fmtonly"
// has nothing to ask of a catalogue file and is left unused there.
TEST_F(ProjectRun, ItsFmtonlyKeyDoesNotStopARunFromACatalogueFile)
{
    WriteProject(R"(, "fmtonly": true)");
    const ProcessResult listed = Run({"--project", (m_project / "tolvane.json").string(), "--list-outputs"});
    ASSERT_EQ(listed.exitCode, 0) << listed.Describe();
    EXPECT_TRUE(Contains(listed.out, "usp_Ping.h")) << listed.out;
    const ProcessResult run = Run({"--project", (m_project / "tolvane.json").string()});
    ASSERT_EQ(run.exitCode, 0) << run.Describe();
    EXPECT_TRUE(fs::exists(m_out / "usp_Ping.cpp"));
    // Asked for on the command line, it is still refused.
    const ProcessResult asked = Run({"--project", (m_project / "tolvane.json").string(), "--fmtonly"});
    EXPECT_EQ(asked.exitCode, 2) << asked.Describe();
    EXPECT_TRUE(Contains(asked.err, "--fmtonly asks the server")) << asked.err;
}

TEST_F(ProjectRun, ThePasswordVariableItNamesMustBeSet)
{
    WriteProject(R"(, "passwordEnv": "TOLVANE_PROJECT_PASSWORD")");
    ProcessOptions unset;
    unset.unsetEnv.push_back("TOLVANE_PROJECT_PASSWORD");
    const ProcessResult run = Run({"--project", (m_project / "tolvane.json").string()}, unset);
    EXPECT_EQ(run.exitCode, 2) << run.Describe();
    EXPECT_TRUE(Contains(run.err, "TOLVANE_PROJECT_PASSWORD")) << run.err;
    EXPECT_TRUE(ListTree(m_out).empty());

    const ProcessResult set = Run({"--project", (m_project / "tolvane.json").string()},
                                  WithEnv("TOLVANE_PROJECT_PASSWORD", "pw-from-env"));
    ASSERT_EQ(set.exitCode, 0) << set.Describe();
    EXPECT_TRUE(Contains(ReadOut("usp_Ping.cpp"), "_T(\"pw-from-env\")"));
}

}  // namespace
