// What a new user runs into: an unset password variable, a mistyped option.

#include "CliFixture.h"

using namespace tolvane::test;

namespace {

class RoughEdges : public CliTest {
protected:
    void SetUp() override
    {
        CliTest::SetUp();
        WriteCatalogue(kTwoProcedures);
    }
};

TEST_F(RoughEdges, AnUnsetPasswordVariableIsAnErrorButAnEmptyOneIsAllowed)
{
    ProcessOptions unset;
    unset.unsetEnv.push_back("TOLVANE_UNSET_PASSWORD");
    const ProcessResult missing = Generate({"--all", "--password-env", "TOLVANE_UNSET_PASSWORD"}, unset);
    EXPECT_EQ(missing.exitCode, 2) << missing.Describe();
    EXPECT_EQ(missing.err, "tolvane-gen: the environment variable TOLVANE_UNSET_PASSWORD that should hold the "
                           "password is not set\n");
    EXPECT_TRUE(ListTree(m_out).empty());

    const ProcessResult empty =
        Generate({"--all", "--password-env", "TOLVANE_EMPTY_PASSWORD"}, WithEnv("TOLVANE_EMPTY_PASSWORD", ""));
    EXPECT_EQ(empty.exitCode, 0) << empty.Describe();
}

TEST_F(RoughEdges, AMistypedOptionIsNamedAndItsValueNeverShown)
{
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    const Case cases[] = {
        {{"--procdure", "Secret-Value-1"}, "tolvane-gen: unknown option --procdure (see --help)\n"},
        {{"--pasword=Secret-Value-1"}, "tolvane-gen: unknown option --pasword (see --help)\n"},
        {{"--all", "Secret-Value-1"},
         "tolvane-gen: unexpected arguments (see --help; a password is given only with --password-env)\n"},
        {{"--al", "-x", "Secret!"}, "tolvane-gen: unknown option --al (see --help)\n"},
        {{"--procdure", "-Secret-Value"}, "tolvane-gen: unknown option --procdure (see --help)\n"},
    };
    for (const Case& c : cases) {
        const ProcessResult run = Generate(c.args);
        EXPECT_EQ(run.exitCode, 2) << run.Describe();
        EXPECT_EQ(run.err, c.err);
        EXPECT_FALSE(Contains(run.out + run.err, "Secret")) << run.Describe();
    }
}

}  // namespace
