// A write that fails after the file was opened (a full disk) is a file that
// could not be created: reported, exit code 1, never success, and the run goes
// on with the next procedure.
//
// The failure is made with a file size limit on the child: the open succeeds
// and the first write beyond the limit fails with EFBIG, as on a full disk.
// (A link to /dev/full would not do: an existing name is refused without
// --force and deleted with it.)

#include "CliFixture.h"

namespace fs = std::filesystem;
using namespace tolvane::test;

namespace {

// usp_Ping's header is about 500 bytes and its source about 1500; usp_Wide's
// header, with 40 parameters, several kilobytes.
std::string Catalogue()
{
    std::string wide;
    for (int i = 0; i < 40; ++i)
        wide += R"(, {"name": "@Parameter)" + std::to_string(i) +
                R"(", "direction": "INPUT", "type": "int", "size": "4", "odbcType": 4})";
    return R"({"database": "Sales", "login": "app", "procedures": [
      {"name": "usp_Wide", "parameters": [
        {"name": "@RETURN_VALUE", "direction": "RETURN_VALUE", "type": "int", "size": "4", "odbcType": 4})" +
           wide + R"(]},
      {"name": "usp_Ping", "parameters": [
        {"name": "@RETURN_VALUE", "direction": "RETURN_VALUE", "type": "int", "size": "4", "odbcType": 4}]}]})";
}

class FailingWrite : public CliTest {
protected:
    void SetUp() override
    {
        CliTest::SetUp();
        WriteCatalogue(Catalogue());
    }

    ProcessResult GenerateWithLimit(const std::vector<std::string>& args, rlim_t bytes)
    {
        return Generate(args, WithFileSizeLimit(bytes));
    }
};

TEST_F(FailingWrite, OfTheHeaderIsReportedAndTheSourceNotAttempted)
{
    const ProcessResult run = GenerateWithLimit({"--procedure", "usp_Ping"}, 100);
    EXPECT_EQ(run.exitCode, 1) << run.Describe();
    EXPECT_TRUE(Contains(run.err, NotCreatedReport(OutPath("usp_Ping.h")))) << run.Describe();
    EXPECT_FALSE(Contains(run.out, "has been created")) << run.Describe();
    EXPECT_FALSE(fs::exists(m_out / "usp_Ping.cpp"));
}

TEST_F(FailingWrite, OfTheSourceIsReported)
{
    const ProcessResult run = GenerateWithLimit({"--procedure", "usp_Ping"}, 1000);
    EXPECT_EQ(run.exitCode, 1) << run.Describe();
    EXPECT_TRUE(Contains(run.err, NotCreatedReport(OutPath("usp_Ping.cpp")))) << run.Describe();
    EXPECT_FALSE(Contains(run.err, NotCreatedReport(OutPath("usp_Ping.h")))) << run.Describe();
    EXPECT_FALSE(Contains(run.out, "has been created")) << run.Describe();
}

TEST_F(FailingWrite, DoesNotStopTheRun)
{
    const ProcessResult run = GenerateWithLimit({"--all"}, 1800);
    EXPECT_EQ(run.exitCode, 1) << run.Describe();
    EXPECT_TRUE(Contains(run.err, NotCreatedReport(OutPath("usp_Wide.h")))) << run.Describe();
    EXPECT_EQ(run.out, CreatedReport(OutPath("usp_Ping.h"), OutPath("usp_Ping.cpp")));
    EXPECT_FALSE(fs::exists(m_out / "usp_Wide.cpp"));
}

}  // namespace
