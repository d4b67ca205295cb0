// What tolvane-gen reports and where the files go: the success report, the
// output folder forms, refusal and replacement of existing files, --help and
// --version.

#include <regex>

#include "CliFixture.h"

namespace fs = std::filesystem;
using namespace tolvane::test;

namespace {

class Report : public CliTest {
protected:
    void SetUp() override
    {
        CliTest::SetUp();
        WriteCatalogue(kTwoProcedures);
    }
};

TEST_F(Report, SuccessNamesBothPathsOnStdout)
{
    const ProcessResult run = Generate({"--procedure", "Order Totals"});
    ASSERT_EQ(run.exitCode, 0) << run.Describe();
    EXPECT_EQ(run.out, CreatedReport(OutPath("OrderTotals.h"), OutPath("OrderTotals.cpp")));
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(ListTree(m_out), (std::set<std::string>{"OrderTotals.cpp", "OrderTotals.h"}));
}

TEST_F(Report, TrailingSlashOfOutGivesTheSamePaths)
{
    for (const std::string& out : {m_out.string(), m_out.string() + "/"}) {
        SCOPED_TRACE("--out " + out);
        fs::remove_all(m_out);
        fs::create_directory(m_out);
        const ProcessResult run =
            Run({"--from", m_catalogue.string(), "--out", out, "--procedure", "usp_Ping"});
        ASSERT_EQ(run.exitCode, 0) << run.Describe();
        EXPECT_EQ(run.out, CreatedReport(OutPath("usp_Ping.h"), OutPath("usp_Ping.cpp")));
        EXPECT_TRUE(fs::is_regular_file(m_out / "usp_Ping.h"));
        EXPECT_TRUE(fs::is_regular_file(m_out / "usp_Ping.cpp"));
    }
}

TEST_F(Report, WithoutOutFilesGoToTheWorkingDirectoryUnderBareNames)
{
    const fs::path cwd = m_root / "cwd";
    fs::create_directory(cwd);
    const ProcessResult run = Run({"--from", m_catalogue.string(), "--procedure", "usp_Ping"},
                                  InDirectory(cwd.string()));
    ASSERT_EQ(run.exitCode, 0) << run.Describe();
    EXPECT_EQ(run.out, CreatedReport("usp_Ping.h", "usp_Ping.cpp"));
    EXPECT_EQ(ListTree(cwd), (std::set<std::string>{"usp_Ping.cpp", "usp_Ping.h"}));
    EXPECT_TRUE(ListTree(m_out).empty());
}

TEST_F(Report, AllWritesEveryProcedureInFileOrder)
{
    const ProcessResult run = Generate({"--all"});
    ASSERT_EQ(run.exitCode, 0) << run.Describe();
    const size_t ping = run.out.find(CreatedReport(OutPath("usp_Ping.h"), OutPath("usp_Ping.cpp")));
    const size_t totals =
        run.out.find(CreatedReport(OutPath("OrderTotals.h"), OutPath("OrderTotals.cpp")));
    ASSERT_NE(ping, std::string::npos) << run.out;
    ASSERT_NE(totals, std::string::npos) << run.out;
    EXPECT_LT(ping, totals);
    EXPECT_EQ(ListTree(m_out), (std::set<std::string>{"OrderTotals.cpp", "OrderTotals.h",
                                                       "usp_Ping.cpp", "usp_Ping.h"}));
}

TEST_F(Report, NamedProceduresGoInTheGivenOrderAndOnce)
{
    const ProcessResult run =
        Generate({"--procedure", "Order Totals", "--procedure", "usp_Ping", "--procedure", "Order Totals"});
    ASSERT_EQ(run.exitCode, 0) << run.Describe();
    EXPECT_EQ(run.out, CreatedReport(OutPath("OrderTotals.h"), OutPath("OrderTotals.cpp")) +
                           CreatedReport(OutPath("usp_Ping.h"), OutPath("usp_Ping.cpp")));
}

// Many procedures are written in parallel; the reports still come in file order.
class ManyProcedures : public CliTest {
protected:
    void WriteNames(const std::vector<std::string>& names)
    {
        std::string json = R"({"database": "D", "procedures": [)";
        for (size_t i = 0; i < names.size(); ++i) {
            json += (i ? "," : "") + std::string(R"({"name": ")") + names[i] +
                    R"(", "parameters": [{"name": "@RETURN_VALUE", "direction": "RETURN_VALUE",
                        "type": "int", "size": "4", "odbcType": 4}, {"name": "@P)" +
                    std::to_string(i) + R"(", "direction": "INPUT", "type": "int", "size": "4", "odbcType": 4}]})";
        }
        WriteCatalogue(json + "]}");
    }
};

TEST_F(ManyProcedures, ReportsFollowTheFileOrder)
{
    std::vector<std::string> names;
    std::string expected;
    for (int i = 0; i < 300; ++i) {
        names.push_back("usp_" + std::to_string((i * 7919) % 1000));
        expected += CreatedReport(OutPath(names.back() + ".h"), OutPath(names.back() + ".cpp"));
    }
    WriteNames(names);
    const ProcessResult run = Generate({"--all"});
    ASSERT_EQ(run.exitCode, 0) << run.Describe();
    EXPECT_EQ(run.out, expected);
    EXPECT_EQ(ListTree(m_out).size(), 600u);
}

TEST_F(ManyProcedures, AnErrorAtTheEndOfALongFileWritesNothing)
{
    std::vector<std::string> names;
    for (int i = 0; i < 2000; ++i)
        names.push_back("usp_" + std::to_string(i));
    WriteNames(names);
    std::string json = ReadFile(m_catalogue);
    json.insert(json.size() - 2, R"(, {"name": 5})");
    WriteCatalogue(json);
    const ProcessResult run = Generate({"--all"});
    EXPECT_EQ(run.exitCode, 2) << run.Describe();
    EXPECT_TRUE(Contains(run.err, "procedures[2000].name must be a text")) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(ListTree(m_out).empty());
}

TEST_F(Report, MissingOutputFolderIsCreatedWithItsParents)
{
    const fs::path missing = m_root / "no-such-folder" / "below";
    const ProcessResult run =
        Run({"--from", m_catalogue.string(), "--out", missing.string(), "--procedure", "usp_Ping"});
    ASSERT_EQ(run.exitCode, 0) << run.Describe();
    EXPECT_EQ(run.out, CreatedReport(missing.string() + "/usp_Ping.h", missing.string() + "/usp_Ping.cpp"));
    EXPECT_EQ(ListTree(missing), (std::set<std::string>{"usp_Ping.cpp", "usp_Ping.h"}));
}

TEST_F(Report, AnOutputFolderThatCannotBeCreatedIsOneErrorWithTheReason)
{
    WriteFile(m_root / "a-file", "not a folder\n");
    const fs::path impossible = m_root / "a-file" / "out";
    const ProcessResult run = Run({"--from", m_catalogue.string(), "--all", "--out", impossible.string()});
    EXPECT_EQ(run.exitCode, 1) << run.Describe();
    EXPECT_EQ(run.err, "tolvane-gen: the output folder " + impossible.string() +
                           " cannot be created: Not a directory\n");
    EXPECT_EQ(run.out, "");
}

// Which of the two files exist beforehand, and what the refusal must list.
struct ExistingFiles {
    const char* label;
    bool header;
    bool source;
};

void PrintTo(const ExistingFiles& existing, std::ostream* os) { *os << existing.label; }

class ExistingFilesRefused : public Report, public ::testing::WithParamInterface<ExistingFiles> {};

TEST_P(ExistingFilesRefused, ListsThemAndTouchesNothing)
{
    const ExistingFiles& existing = GetParam();
    const std::string old = "hand-edited, keep me\n";
    if (existing.header)
        WriteFile(m_out / "usp_Ping.h", old);
    if (existing.source)
        WriteFile(m_out / "usp_Ping.cpp", old);

    const ProcessResult run = Generate({"--procedure", "usp_Ping"});
    EXPECT_EQ(run.exitCode, 1) << run.Describe();

    std::string listing = "Following files already exists:\n\n";
    if (existing.header)
        listing += OutPath("usp_Ping.h") + "\n";
    if (existing.source)
        listing += OutPath("usp_Ping.cpp") + "\n";
    const std::string said = run.out + run.err;
    EXPECT_TRUE(Contains(said, listing)) << run.Describe();
    EXPECT_FALSE(Contains(said, "Do you want to overwrite them?")) << run.Describe();
    EXPECT_FALSE(Contains(said, "has been created")) << run.Describe();
    if (!existing.header) {
        EXPECT_FALSE(Contains(said, OutPath("usp_Ping.h"))) << run.Describe();
    }
    if (!existing.source) {
        EXPECT_FALSE(Contains(said, OutPath("usp_Ping.cpp"))) << run.Describe();
    }

    // Nothing written and nothing deleted.
    EXPECT_EQ(fs::exists(m_out / "usp_Ping.h"), existing.header);
    EXPECT_EQ(fs::exists(m_out / "usp_Ping.cpp"), existing.source);
    if (existing.header) {
        EXPECT_EQ(ReadOut("usp_Ping.h"), old);
    }
    if (existing.source) {
        EXPECT_EQ(ReadOut("usp_Ping.cpp"), old);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ExistingFilesRefused,
                         ::testing::Values(ExistingFiles{"header_only", true, false},
                                           ExistingFiles{"source_only", false, true},
                                           ExistingFiles{"both", true, true}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(Report, ForceReplacesExistingFiles)
{
    WriteFile(m_out / "usp_Ping.h", "old header\n");
    WriteFile(m_out / "usp_Ping.cpp", "old source\n");
    const ProcessResult run = Generate({"--procedure", "usp_Ping", "--force"});
    ASSERT_EQ(run.exitCode, 0) << run.Describe();
    EXPECT_EQ(run.out, CreatedReport(OutPath("usp_Ping.h"), OutPath("usp_Ping.cpp")));
    EXPECT_EQ(ReadOut("usp_Ping.h").rfind("#if !defined(_Cusp_Ping_H)\r\n", 0), 0u);
    EXPECT_EQ(ReadOut("usp_Ping.cpp").rfind("#include \"stdafx.h\"\r\n", 0), 0u);
}

TEST_F(Report, RefusalOfOneProcedureStillWritesTheOthers)
{
    WriteFile(m_out / "usp_Ping.cpp", "old source\n");
    const ProcessResult run = Generate({"--all"});
    EXPECT_EQ(run.exitCode, 1) << run.Describe();
    EXPECT_TRUE(Contains(run.out + run.err,
                         "Following files already exists:\n\n" + OutPath("usp_Ping.cpp") + "\n"))
        << run.Describe();
    EXPECT_TRUE(Contains(run.out, CreatedReport(OutPath("OrderTotals.h"), OutPath("OrderTotals.cpp"))))
        << run.Describe();
    EXPECT_FALSE(fs::exists(m_out / "usp_Ping.h"));
    EXPECT_EQ(ReadOut("usp_Ping.cpp"), "old source\n");
}

TEST_F(Report, HelpAndVersionSucceedAndWriteNothing)
{
    const fs::path cwd = m_root / "cwd";
    fs::create_directory(cwd);

    const ProcessResult help = Run({"--help"}, InDirectory(cwd.string()));
    EXPECT_EQ(help.exitCode, 0) << help.Describe();
    for (const char* option : {"--from", "--procedure", "--all", "--out", "--call-style",
                               "--database", "--login", "--password-env", "--force"})
        EXPECT_TRUE(Contains(help.out, option)) << "--help does not mention " << option << "\n"
                                                << help.out;

    const ProcessResult version = Run({"--version"}, InDirectory(cwd.string()));
    EXPECT_EQ(version.exitCode, 0) << version.Describe();
    EXPECT_TRUE(std::regex_search(version.out, std::regex(R"(\d+\.\d+)"))) << version.out;

    EXPECT_TRUE(ListTree(cwd).empty());
    EXPECT_TRUE(ListTree(m_out).empty());
}

}  // namespace
