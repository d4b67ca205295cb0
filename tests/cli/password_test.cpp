// The password reaches the generated Connect only through the environment
// variable named by --password-env, and never the terminal.

#include <algorithm>

#include "CliFixture.h"

namespace fs = std::filesystem;
using namespace tolvane::test;

namespace {

constexpr const char* kVariable = "TOLVANE_CLI_TEST_PASSWORD";
constexpr const char* kPassword = "S3cr3t-Pw!";

// The catalogue format holds no password: a "password" key is one of the
// unknown keys, which are ignored.
const char* const kCatalogueWithPasswordKey = R"json({
  "database": "Sales",
  "login": "app",
  "password": "FromTheFile",
  "procedures": [
    {"name": "usp_Ping", "password": "FromTheFile", "parameters": [
      {"name": "@RETURN_VALUE", "direction": "RETURN_VALUE", "type": "int", "size": "4", "odbcType": 4}]}
  ]
})json";

std::string ConnectLine(const std::string& password)
{
    return "        if (Initialize( _T(\"[usp_Ping]\"), _T(\"Sales\"), _T(\"app\"), _T(\"" + password +
           "\")) ) {";
}

class Password : public CliTest {
protected:
    void SetUp() override
    {
        CliTest::SetUp();
        WriteCatalogue(kCatalogueWithPasswordKey);
    }

    std::vector<std::string> SourceLines() const { return GeneratedLines(ReadOut("usp_Ping.cpp")); }

    static bool HasLine(const std::vector<std::string>& lines, const std::string& line)
    {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
};

TEST_F(Password, ComesFromTheNamedVariableAndIsNotPrinted)
{
    const ProcessResult run =
        Generate({"--all", "--password-env", kVariable}, WithEnv(kVariable, kPassword));
    ASSERT_EQ(run.exitCode, 0) << run.Describe();
    EXPECT_TRUE(HasLine(SourceLines(), ConnectLine(kPassword))) << ReadOut("usp_Ping.cpp");
    EXPECT_FALSE(Contains(run.out + run.err, kPassword)) << run.Describe();
    EXPECT_FALSE(Contains(ReadOut("usp_Ping.cpp") + ReadOut("usp_Ping.h"), "FromTheFile"));
}

TEST_F(Password, IsEmptyWithoutPasswordEnvEvenWhenTheVariableIsSet)
{
    const ProcessResult run = Generate({"--all"}, WithEnv(kVariable, kPassword));
    ASSERT_EQ(run.exitCode, 0) << run.Describe();
    EXPECT_TRUE(HasLine(SourceLines(), ConnectLine(""))) << ReadOut("usp_Ping.cpp");
    EXPECT_FALSE(Contains(ReadOut("usp_Ping.cpp"), kPassword));
    EXPECT_FALSE(Contains(ReadOut("usp_Ping.cpp"), "FromTheFile"));
}

TEST_F(Password, IsNotAcceptedOnTheCommandLineNorEchoed)
{
    const ProcessResult run = Generate({"--all", "--password", kPassword});
    EXPECT_EQ(run.exitCode, 2) << run.Describe();
    EXPECT_FALSE(Contains(run.out + run.err, kPassword)) << run.Describe();
    EXPECT_TRUE(ListTree(m_out).empty());
}

TEST_F(Password, IsNotPrintedWhenFilesFail)
{
    WriteFile(m_out / "usp_Ping.h", "existing\n");
    const ProcessResult refused =
        Generate({"--all", "--password-env", kVariable}, WithEnv(kVariable, kPassword));
    EXPECT_EQ(refused.exitCode, 1) << refused.Describe();
    EXPECT_FALSE(Contains(refused.out + refused.err, kPassword)) << refused.Describe();

    WriteFile(m_root / "a-file", "");
    const fs::path impossible = m_root / "a-file" / "out";
    const ProcessResult failed =
        Run({"--from", m_catalogue.string(), "--out", impossible.string(), "--all", "--password-env",
             kVariable},
            WithEnv(kVariable, kPassword));
    EXPECT_EQ(failed.exitCode, 1) << failed.Describe();
    EXPECT_FALSE(Contains(failed.out + failed.err, kPassword)) << failed.Describe();
}

}  // namespace

namespace {

// With the Windows account the wrapper's Connect logs in as whoever runs it:
// it gets an empty login and password, whatever the catalogue says.
TEST_F(Password, ATrustedRunWritesAnEmptyLoginAndPassword)
{
    const std::string trustedConnect = "        if (Initialize( _T(\"[usp_Ping]\"), _T(\"Sales\"), _T(\"\"), _T(\"\")) ) {";
    const ProcessResult run = Generate({"--all", "--trusted"}, WithEnv(kVariable, kPassword));
    ASSERT_EQ(run.exitCode, 0) << run.Describe();
    EXPECT_TRUE(HasLine(SourceLines(), trustedConnect)) << ReadOut("usp_Ping.cpp");

    // The same from the project file; a login on the command line is the run's own choice.
    fs::remove_all(m_out);
    const fs::path project = m_root / "tolvane.json";
    WriteFile(project, R"({"trusted": true, "catalogue": "catalogue.json"})");
    const ProcessResult fromProject = Run({"--project", project.string(), "--out", m_out.string()});
    ASSERT_EQ(fromProject.exitCode, 0) << fromProject.Describe();
    EXPECT_TRUE(HasLine(SourceLines(), trustedConnect)) << ReadOut("usp_Ping.cpp");
    fs::remove_all(m_out);
    const ProcessResult overridden =
        Run({"--project", project.string(), "--out", m_out.string(), "--login", "me"});
    ASSERT_EQ(overridden.exitCode, 0) << overridden.Describe();
    EXPECT_FALSE(HasLine(SourceLines(), trustedConnect)) << ReadOut("usp_Ping.cpp");

    // A password has no place in a trusted run.
    for (const std::vector<std::string>& both :
         {std::vector<std::string>{"--trusted", "--password-env", kVariable},
          std::vector<std::string>{"--trusted", "--login", "app"}}) {
        std::vector<std::string> args = {"--all"};
        args.insert(args.end(), both.begin(), both.end());
        const ProcessResult refused = Generate(args, WithEnv(kVariable, kPassword));
        EXPECT_EQ(refused.exitCode, 2) << refused.Describe();
        EXPECT_FALSE(Contains(refused.out + refused.err, kPassword));
    }
}

}  // namespace
