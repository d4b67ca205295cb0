// tolvane --help and --version print and end before any window or
// display is asked for.
#include "support/RunProcess.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

using test::ProcessOptions;
using test::ProcessResult;
using test::RunProcess;

// A window system that does not exist: opening the window fails at once.
ProcessOptions WithoutDisplay()
{
    ProcessOptions options;
    options.env = {{"QT_QPA_PLATFORM", "no-such-platform"}};
    options.unsetEnv = {"DISPLAY", "WAYLAND_DISPLAY"};
    return options;
}

TEST(CommandLineTest, HelpAndVersionPrintAndEndWithoutOpeningTheWindow)
{
    struct Case {
        std::vector<std::string> arguments;
        std::string startOfOutput;
    };
    const Case cases[] = {
        {{"--help"}, "Usage: tolvane [--help | --version]\n"},
        {{"-h"}, "Usage: tolvane [--help | --version]\n"},
        {{"-platform", "offscreen", "--help"}, "Usage: tolvane [--help | --version]\n"},
        {{"--version"}, std::string("tolvane ") + TOLVANE_VERSION_TEXT + "\n"},
    };
    for (const Case& c : cases) {
        const ProcessResult run = RunProcess(TOLVANE_APP, c.arguments, WithoutDisplay());
        EXPECT_EQ(run.exitCode, 0) << c.arguments.back() << ": " << run.Describe();
        EXPECT_TRUE(run.out.starts_with(c.startOfOutput)) << run.out;
        EXPECT_EQ(run.err, "") << c.arguments.back();
    }
    EXPECT_EQ(RunProcess(TOLVANE_APP, {"--version"}, WithoutDisplay()).out,
              std::string("tolvane ") + TOLVANE_VERSION_TEXT + "\n");
}

TEST(CommandLineTest, WithoutThemTheWindowIsOpened)
{
    // The same surroundings fail when the window is asked for, so the
    // cases above did not get that far.
    const ProcessResult run = RunProcess(TOLVANE_APP, {}, WithoutDisplay());
    EXPECT_NE(run.exitCode, 0) << run.Describe();
    EXPECT_NE(run.err.find("no-such-platform"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace tolvane
