#include "cli/Options.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <set>
#include <string>

namespace tolvane::cli {
namespace {

// The man page's EXIT STATUS section (packaging/exit-status.h2m) names every
// code the program ends with, and no other.
TEST(ExitStatus, TheManPageListsExactlyTheProgramsCodes)
{
    std::ifstream in(std::string(TOLVANE_SOURCE_DIR) + "/packaging/exit-status.h2m");
    ASSERT_TRUE(in) << "packaging/exit-status.h2m";
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "[EXIT STATUS]");
    std::set<int> listed;
    while (std::getline(in, line)) {
        if (line.rfind(".B ", 0) == 0)
            listed.insert(std::stoi(line.substr(3)));
    }
    const std::set<int> program = {kExitOk, kExitNotCreated, kExitUsage, 128 + SIGHUP, 128 + SIGINT, 128 + SIGTERM};
    EXPECT_EQ(listed, program);
}

}  // namespace
}  // namespace tolvane::cli
