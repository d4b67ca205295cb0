// --prune removes, after a successful run, the wrappers of procedures the
// source no longer lists, and nothing else; --check --prune lists them.

#include "CliFixture.h"
#include "support/TestEndpoint.h"

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;
using namespace tolvane::test;
using nlohmann::json;

namespace {

// kTwoProcedures with one more procedure, which the catalogue later drops.
std::string WithOldReport()
{
    json catalogue = json::parse(kTwoProcedures);
    // In nlohmann/json a braced list of pairs that each start with a text becomes an object, which
    // is how the procedure and its parameter are built. json::array makes "parameters" a list even
    // though it has one entry.
    catalogue["procedures"].push_back(
        {{"name", "OldReport"},
         {"parameters",
          json::array({{{"name", "@RETURN_VALUE"}, {"direction", "RETURN_VALUE"}, {"type", "int"}, {"size", "4"},
                        {"odbcType", 4}}})}});
    return catalogue.dump();
}

class Prune : public CliTest {
protected:
    // Leaves the state the tests start from: the folder has wrappers of three procedures while the
    // catalogue lists two, so the OldReport pair is what --prune should find.
    void SetUp() override
    {
        CliTest::SetUp();
        WriteCatalogue(WithOldReport());
        const ProcessResult generated = Generate({"--all"});
        // A fatal failure in SetUp keeps GoogleTest from running the test body, which would make
        // no sense without these files.
        ASSERT_EQ(generated.exitCode, 0) << generated.Describe();
        // Files of the folder that are not this run's wrappers, all kept.
        WriteFile(m_out / "helpers.h", "#pragma once\r\n// hand-written\r\n");
        WriteFile(m_out / "helpers.cpp", "#include \"helpers.h\"\r\n");
        WriteFile(m_out / "notes.txt", "x");
        // Only after the run: had the catalogue lost OldReport earlier, its wrappers would not
        // have been generated.
        WriteCatalogue(kTwoProcedures);
    }

    // What a prune must leave of the folder SetUp builds: the wrappers of the two listed
    // procedures and the three files written by hand.
    std::set<std::string> Kept() const
    {
        return {"OrderTotals.cpp", "OrderTotals.h", "helpers.cpp", "helpers.h", "notes.txt", "usp_Ping.cpp",
                "usp_Ping.h"};
    }
};

TEST_F(Prune, RemovesTheWrappersOfProceduresTheSourceNoLongerLists)
{
    const ProcessResult run = Generate({"--all", "--prune"});
    EXPECT_EQ(run.exitCode, 0) << run.Describe();
    EXPECT_TRUE(Contains(run.out, "removed: " + OutPath("OldReport.cpp") + "\nremoved: " + OutPath("OldReport.h") +
                                      "\n"))
        << run.out;
    EXPECT_EQ(ListTree(m_out), Kept());
}

// Only a header the tool wrote, with the source file of its own pair.
TEST_F(Prune, LeavesEveryOtherFile)
{
    struct Case {
        const char* label;
        // Applied to the folder after the intact OldReport pair has been put back, so each case
        // starts from the same state.
        std::function<void(const fs::path& out)> change;
        // The files that must go. Whatever else is in the folder after the change must stay.
        std::set<std::string> removed;
    };
    // Read before the loop, because the cases overwrite, rename or delete these files and each
    // round restores them from here.
    const std::string header = ReadOut("OldReport.h");
    const std::string source = ReadOut("OldReport.cpp");
    // The header decides. If it is missing or not recognised as the tool's, even a genuine source
    // stays; if it is recognised, the source beside it goes only when it is the tool's as well.
    // Line ends do not count, so a pair converted to LF is still recognised.
    const std::vector<Case> cases = {
        {"a checkout with LF line ends",
         [&](const fs::path& out) {
             WriteFile(out / "OldReport.h", WithLfEnds(header));
             WriteFile(out / "OldReport.cpp", WithLfEnds(source));
         },
         {"OldReport.h", "OldReport.cpp"}},
        {"a hand-written source beside the header",
         [](const fs::path& out) { WriteFile(out / "OldReport.cpp", "#include \"OldReport.h\"\r\n"); },
         {"OldReport.h"}},
        {"a hand-written header with the tool's line in a later comment",
         [&](const fs::path& out) {
             // The tool's header text is still there in full, but it no longer opens the file.
             WriteFile(out / "OldReport.h", "#pragma once\r\nclass COldReport;\r\n" + header);
         },
         {}},
        {"a source without its header", [](const fs::path& out) { fs::remove(out / "OldReport.h"); }, {}},
        {"a symlink to a wrapper",
         [](const fs::path& out) {
             // The genuine header moves to elsewhere.txt and OldReport.h becomes a link to it.
             // Following the link would find the tool's text, yet link, target and source must all
             // stay. The target is relative to the folder of the link.
             fs::rename(out / "OldReport.h", out / "elsewhere.txt");
             fs::create_symlink("elsewhere.txt", out / "OldReport.h");
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        fs::remove(m_out / "elsewhere.txt");
        // Removed before it is written: if OldReport.h is a symlink, writing would go through it
        // to the target, while fs::remove deletes the link itself and accepts a missing file.
        fs::remove(m_out / "OldReport.h");
        WriteFile(m_out / "OldReport.h", header);
        WriteFile(m_out / "OldReport.cpp", source);
        c.change(m_out);
        // Taken after the change, so a file the case adds, such as elsewhere.txt, is expected to
        // stay too.
        const std::set<std::string> before = ListTree(m_out);
        const ProcessResult run = Generate({"--all", "--prune"});
        EXPECT_EQ(run.exitCode, 0) << run.Describe();
        std::set<std::string> expected;
        for (const std::string& name : before)
            if (!c.removed.count(name))
                expected.insert(name);
        EXPECT_EQ(ListTree(m_out), expected) << run.out;
        for (const std::string& name : c.removed)
            EXPECT_TRUE(Contains(run.out, "removed: " + OutPath(name) + "\n")) << run.out;
    }
}

TEST_F(Prune, WithCheckListsWhatWouldBeRemovedAndRemovesNothing)
{
    const std::set<std::string> before = ListTree(m_out);
    const ProcessResult run = Generate({"--all", "--check", "--prune"});
    // Exit code 1 although the wrappers of the listed procedures are current: files waiting to be
    // removed are enough to fail a check.
    EXPECT_EQ(run.exitCode, 1) << run.Describe();
    EXPECT_TRUE(Contains(run.out, "would be removed: " + OutPath("OldReport.cpp") + "\nwould be removed: " +
                                      OutPath("OldReport.h") + "\n"))
        << run.out;
    EXPECT_EQ(ListTree(m_out), before);

    // With the old pair deleted by hand the same check passes, so the failure above came from that
    // pair alone.
    fs::remove(m_out / "OldReport.h");
    fs::remove(m_out / "OldReport.cpp");
    const ProcessResult clean = Generate({"--all", "--check", "--prune"});
    EXPECT_EQ(clean.exitCode, 0) << clean.Describe();
    EXPECT_FALSE(Contains(clean.out, "would be removed")) << clean.out;
}

// A procedure merely left out of the run is still listed: its files stay.
TEST_F(Prune, KeepsTheFilesOfProceduresTheRunLeftOut)
{
    // Puts OldReport back into the catalogue, so that only --exclude keeps it out of this run.
    WriteCatalogue(WithOldReport());
    const ProcessResult run = Generate({"--all", "--exclude", "Old*", "--prune"});
    EXPECT_EQ(run.exitCode, 0) << run.Describe();
    EXPECT_TRUE(ListTree(m_out).count("OldReport.h"));
    EXPECT_FALSE(Contains(run.out, "removed:")) << run.out;
}

TEST_F(Prune, IsRefusedUnlessTheRunChoseByAllOrAProjectFile)
{
    const std::set<std::string> before = ListTree(m_out);
    for (const std::vector<std::string>& choice :
         {std::vector<std::string>{"--procedure", "usp_Ping"}, std::vector<std::string>{"--include", "usp_*"}}) {
        SCOPED_TRACE(choice[0]);
        std::vector<std::string> args = choice;
        args.push_back("--prune");
        // --force does not lift the refusal.
        args.push_back("--force");
        const ProcessResult run = Generate(args);
        EXPECT_EQ(run.exitCode, 2) << run.Describe();
        EXPECT_TRUE(Contains(run.err, "--prune needs --all or a project file's filters")) << run.err;
        EXPECT_EQ(ListTree(m_out), before);
    }

    const fs::path project = m_root / "tolvane.json";
    // These filters choose both listed procedures. Patterns are accepted here because they stand
    // in the project file; the same kind of pattern given with --include was refused above.
    WriteFile(project, json{{"catalogue", m_catalogue.string()}, {"out", m_out.string()},
                            {"include", json::array({"usp_*", "Order*"})}}
                           .dump());
    const ProcessResult byProject = Run({"--project", project.string(), "--prune"});
    EXPECT_EQ(byProject.exitCode, 0) << byProject.Describe();
    EXPECT_EQ(ListTree(m_out), Kept());
}

// Live, the source is the server's list: what it does not list goes, what
// it lists (Order Totals) stays even when the run leaves it out.
TEST_F(Prune, FromALiveServerTakesItsListAsTheSource)
{
    // The server's list comes from sales.json, and the catalogue file SetUp wrote plays no part in
    // this run.
    TestEndpoint endpoint(FixturePath("sales.json"));
    // The password contains a semicolon and braces, which have a meaning of their own in an ODBC
    // connection string.
    const ProcessResult run = Run({"--dsn", "Sales", "--login", "app", "--password-env", "TOLVANE_PRUNE_PW", "--all",
                                   "--exclude", "*Order*", "--out", m_out.string(), "--prune"},
                                  WithEnv("TOLVANE_PRUNE_PW", "s3cret;{x}"));
    EXPECT_EQ(run.exitCode, 0) << run.Describe();
    const std::set<std::string> left = ListTree(m_out);
    // usp_Ping goes although the catalogue file still lists it, because the server does not.
    for (const char* name : {"OldReport.h", "OldReport.cpp", "usp_Ping.h", "usp_Ping.cpp"}) {
        EXPECT_FALSE(left.count(name)) << name;
        EXPECT_TRUE(Contains(run.out, "removed: " + OutPath(name) + "\n")) << run.out;
    }
    for (const char* name : {"OrderTotals.h", "OrderTotals.cpp", "helpers.h", "helpers.cpp", "GetCustomer.h"})
        EXPECT_TRUE(left.count(name)) << name;
}

// The files kept are named as the run names them: with a prefix stripped,
// usp_Ping's wrappers are Ping.h and Ping.cpp, and the old usp_Ping.* go.
TEST_F(Prune, NamesTheFilesAsTheRunDoes)
{
    const fs::path project = m_root / "tolvane.json";
    WriteFile(project, json{{"catalogue", m_catalogue.string()}, {"out", m_out.string()},
                            {"names", {{"stripPrefixes", json::array({"usp_"})}}}}
                           .dump());
    const ProcessResult run = Run({"--project", project.string(), "--prune"});
    EXPECT_EQ(run.exitCode, 0) << run.Describe();
    const std::set<std::string> left = ListTree(m_out);
    for (const char* name : {"Ping.h", "Ping.cpp", "OrderTotals.h", "OrderTotals.cpp"})
        EXPECT_TRUE(left.count(name)) << name;
    // Files are compared by name: usp_Ping is still listed, but its wrappers now have other names,
    // so the former pair counts as left over.
    for (const char* name : {"usp_Ping.h", "usp_Ping.cpp", "OldReport.h"})
        EXPECT_FALSE(left.count(name)) << name;
}

// A run that failed removes nothing.
TEST_F(Prune, FollowsOnlyASuccessfulRun)
{
    // A file that is not the tool's stands where a wrapper belongs, which makes the run end with
    // exit code 1. The leftover OldReport pair, removed in the other tests, must then stay.
    WriteFile(m_out / "usp_Ping.cpp", "// mine\r\n");
    const ProcessResult run = Generate({"--all", "--prune"});
    EXPECT_EQ(run.exitCode, 1) << run.Describe();
    EXPECT_TRUE(ListTree(m_out).count("OldReport.h"));
    EXPECT_FALSE(Contains(run.out, "removed:")) << run.out;
}

}  // namespace
