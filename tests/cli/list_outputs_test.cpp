// --list-outputs prints the files a run with the same options would write,
// and writes nothing: a build learns its sources from it.

#include "CliFixture.h"

#include <sstream>

namespace fs = std::filesystem;
using namespace tolvane::test;

namespace {

std::set<std::string> Lines(const std::string& text)
{
    std::set<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.insert(line);
    return lines;
}

class ListOutputs : public CliTest {};

// The listing and what the run then writes are the same files.
TEST_F(ListOutputs, NamesExactlyTheFilesTheRunWrites)
{
    WriteCatalogue(kTwoProcedures);
    for (const std::vector<std::string>& choice :
         {std::vector<std::string>{"--all"}, std::vector<std::string>{"--procedure", "Order Totals"},
          std::vector<std::string>{"--all", "--exclude", "usp_*"}}) {
        SCOPED_TRACE(choice.back());
        fs::remove_all(m_out);
        std::vector<std::string> args = choice;
        args.push_back("--list-outputs");
        const ProcessResult listed = Generate(args);
        EXPECT_EQ(listed.exitCode, 0) << listed.Describe();
        EXPECT_FALSE(fs::exists(m_out)) << "listing created the output folder";
        const ProcessResult run = Generate(choice);
        ASSERT_EQ(run.exitCode, 0) << run.Describe();
        std::set<std::string> written;
        for (const std::string& name : ListTree(m_out))
            written.insert(OutPath(name));
        EXPECT_EQ(Lines(listed.out), written);
        // Up to date, the files are still the run's outputs.
        EXPECT_EQ(Generate(args).out, listed.out);
    }
}

TEST_F(ListOutputs, NeedsNoPasswordAndFailsWhereTheRunWould)
{
    WriteCatalogue(R"({"database": "Sales", "procedures": [
        {"name": "usp_Ping", "parameters": []},
        {"name": "usp_Broken", "error": "permission denied"}]})");
    const ProcessResult run = Generate({"--all", "--list-outputs", "--password-env", "TOLVANE_NOT_SET_ANYWHERE"});
    EXPECT_EQ(run.exitCode, 1) << run.Describe();
    EXPECT_EQ(run.out, OutPath("usp_Ping.h") + "\n" + OutPath("usp_Ping.cpp") + "\n");
    EXPECT_TRUE(Contains(run.err, "usp_Broken: not generated, its description failed: permission denied")) << run.err;
}

}  // namespace
