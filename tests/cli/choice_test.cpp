// Which procedures a run takes: patterns, names in any letter case, and the
// list of a catalogue file.

#include "CliFixture.h"

namespace fs = std::filesystem;
using namespace tolvane::test;

namespace {

const char* const kFourProcedures = R"json({"database": "D", "procedures": [
  {"name": "reporting.Monthly"}, {"name": "usp_Ping"}, {"name": "reporting.Daily_old"}, {"name": "GetOrder"}
]})json";

class Choice : public CliTest {
protected:
    void SetUp() override
    {
        CliTest::SetUp();
        WriteCatalogue(kFourProcedures);
    }

    // The procedures a run wrote, by their header files.
    std::set<std::string> Written() const
    {
        std::set<std::string> headers;
        for (const std::string& name : ListTree(m_out)) {
            if (name.size() > 2 && name.compare(name.size() - 2, 2, ".h") == 0)
                headers.insert(name.substr(0, name.size() - 2));
        }
        return headers;
    }
};

TEST_F(Choice, PatternsChooseTheProcedures)
{
    struct Case {
        std::vector<std::string> args;
        std::set<std::string> written;
    };
    const Case cases[] = {
        {{"--include", "reporting.*"}, {"reporting.Monthly", "reporting.Daily_old"}},
        {{"--include", "REPORTING.*", "--exclude", "*_old"}, {"reporting.Monthly"}},
        {{"--all", "--exclude", "reporting.*"}, {"usp_Ping", "GetOrder"}},
        {{"--include", "usp_*", "--include", "get????r"}, {"usp_Ping", "GetOrder"}},
        // --exclude and --owner may match nothing (an --include must: see the input errors).
        {{"--include", "usp_*", "--exclude", "nothing*"}, {"usp_Ping"}},
        {{"--all", "--owner", "nobody"}, {}},
        {{"--procedure", "GetOrder", "--include", "usp_*"}, {"GetOrder", "usp_Ping"}},
    };
    for (const Case& c : cases) {
        std::string label;
        for (const std::string& a : c.args)
            label += a + " ";
        SCOPED_TRACE(label);
        fs::remove_all(m_out);
        fs::create_directory(m_out);
        const ProcessResult run = Generate(c.args);
        ASSERT_EQ(run.exitCode, 0) << run.Describe();
        EXPECT_EQ(Written(), c.written);
    }
}

TEST_F(Choice, ANameInAnotherLetterCaseIsFound)
{
    const ProcessResult run = Generate({"--procedure", "USP_PING"});
    ASSERT_EQ(run.exitCode, 0) << run.Describe();
    EXPECT_EQ(Written(), (std::set<std::string>{"usp_Ping"}));
}

TEST_F(Choice, ANameMatchingTwoProceduresByCaseIsAmbiguous)
{
    WriteCatalogue(R"({"procedures": [{"name": "usp_Ping"}, {"name": "USP_PING"}]})");
    const ProcessResult ambiguous = Generate({"--procedure", "Usp_Ping"});
    EXPECT_EQ(ambiguous.exitCode, 2) << ambiguous.Describe();
    EXPECT_EQ(ambiguous.err,
              "tolvane-gen: \"Usp_Ping\" is ambiguous: it differs only in letter case from usp_Ping, USP_PING\n");
    EXPECT_TRUE(ListTree(m_out).empty());

    const ProcessResult exact = Generate({"--procedure", "USP_PING"});
    ASSERT_EQ(exact.exitCode, 0) << exact.Describe();
    EXPECT_EQ(Written(), (std::set<std::string>{"USP_PING"}));
}

TEST_F(Choice, ListShowsTheFilesProceduresAsTheBoxSortsThem)
{
    const ProcessResult run = Run({"--from", m_catalogue.string(), "--list"});
    ASSERT_EQ(run.exitCode, 0) << run.Describe();
    EXPECT_EQ(run.out, "GetOrder\nreporting.Daily_old\nreporting.Monthly\nusp_Ping\n");

    const ProcessResult filtered =
        Run({"--from", m_catalogue.string(), "--list", "--include", "reporting.*", "--exclude", "*_OLD"});
    ASSERT_EQ(filtered.exitCode, 0) << filtered.Describe();
    EXPECT_EQ(filtered.out, "reporting.Monthly\n");
}

TEST_F(Choice, TheCatalogueCanComeFromStandardInput)
{
    const std::string gen = TOLVANE_GEN;
    const ProcessResult list = RunProcess("sh", {"-c", "\"$0\" --from - --list --exclude 'reporting.*' < \"$1\"",
                                                 gen, m_catalogue.string()});
    ASSERT_EQ(list.exitCode, 0) << list.Describe();
    EXPECT_EQ(list.out, "GetOrder\nusp_Ping\n");

    // Read through a pipe, which cannot be read twice: generated, then checked.
    const std::string piped = "cat \"$1\" | \"$0\" --from - --include 'usp_*' --out \"$2\"";
    const ProcessResult generated = RunProcess("sh", {"-c", piped, gen, m_catalogue.string(), m_out.string()});
    ASSERT_EQ(generated.exitCode, 0) << generated.Describe();
    EXPECT_EQ(Written(), (std::set<std::string>{"usp_Ping"}));
    const ProcessResult checked =
        RunProcess("sh", {"-c", piped + " --check", gen, m_catalogue.string(), m_out.string()});
    EXPECT_EQ(checked.exitCode, 0) << checked.Describe();
    EXPECT_EQ(checked.out, "");
}

}  // namespace
