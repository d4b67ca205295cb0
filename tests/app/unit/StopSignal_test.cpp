// The window asked to stop by SIGTERM or SIGHUP ends as its Exit button
// ends it, so the profile is saved; and it can write no core file while it
// may hold a password.
#include "support/LiveChild.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sstream>

namespace tolvane {
namespace {

using namespace test;

TEST(StopSignalTest, TheWindowSavesItsProfileAndEndsOnSigtermAndSighup)
{
    for (const int signal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        TempDir home;
        const std::filesystem::path config = home / ".config";
        std::filesystem::create_directories(config);
        LiveChildOptions options;
        options.env = {{"QT_QPA_PLATFORM", "offscreen"}, {"HOME", home.path().string()},
                       {"XDG_CONFIG_HOME", config.string()}};
        options.coreLimit = 1 << 20;
        LiveChild window(TOLVANE_APP, {}, home / "err", options);
        ASSERT_TRUE(LiveChild::WaitUntil([&] { return window.Catches(signal); }))
            << "the window never took the signal";
        std::istringstream limit(window.CoreLimitLine().substr(std::string("Max core file size").size()));
        std::string soft, hard;
        limit >> soft >> hard;
        EXPECT_EQ(hard, "0") << "a core file could hold the password";
        EXPECT_FALSE(std::filesystem::exists(config / "tolvane.ini")) << "the profile was written before the end";

        window.Signal(signal);
        const std::optional<ProcessResult> result = window.WaitForEnd(std::chrono::seconds(30));
        ASSERT_TRUE(result) << "the window did not end within 30 s of the signal";
        EXPECT_EQ(result->signal, 0) << "ended by the signal's default action";
        EXPECT_EQ(result->exitCode, 128 + signal) << result->Describe();
        const std::string profile = ReadFile(config / "tolvane.ini");
        EXPECT_NE(profile.find("[tolvane]"), std::string::npos) << profile;
        EXPECT_NE(profile.find("CallByName=1"), std::string::npos) << profile;
        EXPECT_EQ(profile.find("Password"), std::string::npos) << profile;
    }
}

}  // namespace
}  // namespace tolvane
