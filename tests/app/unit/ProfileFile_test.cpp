// The profile file: values read and written as plain text to the end of
// their line, every other line of the file kept, and the file replaced
// whole so that a crash while saving leaves the old one.
#include "app/controller/IniProfile.h"
#include "app/controller/ProfileText.h"
#include "generator/settings/WrapperSettings.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tolvane {
namespace {

using test::ListTree;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

struct ValueCase {
    const char* name;
    std::string value;
};

class ProfileValueTest : public testing::TestWithParam<ValueCase> {};

// What Qt's INI format used to lose or change: each must be written as
// it is and read back the same.
TEST_P(ProfileValueTest, IsWrittenAsItIsAndReadBackTheSame)
{
    const TempDir dir;
    const auto file = dir / "tolvane.ini";
    IniProfile profile(file, "tolvane");
    profile.WriteProfileString("DBServer", GetParam().value);
    EXPECT_EQ(ReadFile(file), "[tolvane]\nDBServer=" + GetParam().value + "\n");
    EXPECT_EQ(profile.GetProfileString("DBServer", "absent"), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(
    Values, ProfileValueTest,
    testing::Values(ValueCase{"backslash_instance", "SRV01\\INST"},
                    ValueCase{"backslash_domain_login", "CORP\\jdoe"},
                    ValueCase{"backslash_escapes_that_are_none", "C:\\new\\tab\\x41\\"},
                    ValueCase{"semicolon", "far;away ; 1433"},
                    ValueCase{"hash", "#1 server # here"},
                    ValueCase{"leading_at", "@home"},
                    ValueCase{"equals_signs", "a=b==c="},
                    ValueCase{"double_quotes", "\"quoted\" and \"\""},
                    ValueCase{"single_quotes", "o'neil's"},
                    ValueCase{"commas", "far, away,1433"},
                    ValueCase{"percent_and_brackets", "%PATH% [x] {y}"},
                    ValueCase{"non_ascii", "M\xC3\xBCller/\xD0\x9E\xD1\x82\xD1\x87\xD1\x91\xD1\x82"},
                    ValueCase{"blank_inside", "with  two blanks"},
                    ValueCase{"empty", ""}),
    [](const testing::TestParamInfo<ValueCase>& info) { return std::string(info.param.name); });

struct ReadCase {
    const char* name;
    std::string file;
    std::optional<std::string> dbServer;
};

class ProfileReadTest : public testing::TestWithParam<ReadCase> {};

TEST_P(ProfileReadTest, TakesTheTextAfterTheFirstEqualsSign)
{
    EXPECT_EQ(ProfileText(GetParam().file).Value("tolvane", "DBServer"), GetParam().dbServer);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ProfileReadTest,
    testing::Values(
        ReadCase{"plain", "[tolvane]\nDBServer=SRV01\\INST\n", "SRV01\\INST"},
        ReadCase{"blanks_around_trimmed", "[tolvane]\n  DBServer \t=  a b \t\n", "a b"},
        ReadCase{"quotes_are_part_of_the_value", "[tolvane]\nDBServer=\"x;y\"\n", "\"x;y\""},
        ReadCase{"names_ignore_case", "[TOLVANE]\ndbserver=x\n", "x"},
        ReadCase{"windows_line_ends", "[tolvane]\r\nDBServer=x\r\nUserId=y\r\n", "x"},
        ReadCase{"no_final_line_break", "[tolvane]\nDBServer=x", "x"},
        ReadCase{"byte_order_mark", "\xEF\xBB\xBF[tolvane]\nDBServer=x\n", "x"},
        ReadCase{"first_of_two", "[tolvane]\nDBServer=first\nDBServer=second\n", "first"},
        ReadCase{"commented_out", "[tolvane]\n;DBServer=no\n# DBServer=no\n", std::nullopt},
        ReadCase{"other_section_only", "[other]\nDBServer=no\n[tolvane]\nUserId=x\n", std::nullopt},
        ReadCase{"before_any_section", "DBServer=no\n[tolvane]\n", std::nullopt},
        ReadCase{"section_after_another", "[other]\nDBServer=no\n[tolvane]\nDBServer=yes\n", "yes"},
        ReadCase{"empty_value", "[tolvane]\nDBServer=\n", ""}),
    [](const testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

TEST(ProfileFileTest, ASaveKeepsOtherSectionsCommentsAndDBServerByteForByte)
{
    const std::string before =
        "; written by hand\r\n"
        "[other]\r\n"
        "UserId=someone else\r\n"
        "\r\n"
        "[tolvane]\r\n"
        "DBServer = SRV01\\INST;Port=1433 # not a comment\r\n"
        "# the login of the domain\r\n"
        "UserId=CORP\\jdoe\r\n"
        "CallByName=2\r\n"
        "Unknown=kept\r\n"
        "\r\n"
        "; the next one is someone else's\r\n"
        "[later]\r\n"
        "DestPath=elsewhere";
    const TempDir dir;
    const auto file = dir / "tolvane.ini";
    WriteFile(file, before);
    IniProfile profile(file, "tolvane");
    {
        WrapperSettings settings(&profile);
        settings.LoadProfile();
        EXPECT_EQ(settings.connection.m_strDBServer, "SRV01\\INST;Port=1433 # not a comment");
        EXPECT_EQ(settings.connection.m_strUserId, "CORP\\jdoe");
        EXPECT_FALSE(settings.request.m_bCallByName);
        settings.request.m_strDestPath = "/srv/out dir/";
        settings.connection.m_strSelectedDB = "Sales";
        settings.connection.m_strPassword = "never;written";
        settings.SaveProfile();
    }
    EXPECT_EQ(ReadFile(file),
              "; written by hand\r\n"
              "[other]\r\n"
              "UserId=someone else\r\n"
              "\r\n"
              "[tolvane]\r\n"
              "DBServer = SRV01\\INST;Port=1433 # not a comment\r\n"
              "# the login of the domain\r\n"
              "UserId=CORP\\jdoe\r\n"
              "CallByName=0\r\n"
              "Unknown=kept\r\n"
              "DestPath=/srv/out dir/\r\n"
              "SelectedDB=Sales\r\n"
              "\r\n"
              "; the next one is someone else's\r\n"
              "[later]\r\n"
              "DestPath=elsewhere");
}

TEST(ProfileFileTest, AFirstSaveMakesTheFolderTheSectionAndAllFiveKeys)
{
    const TempDir dir;
    const auto file = dir / "config" / "deeper" / "tolvane.ini";
    IniProfile profile(file, "tolvane");
    {
        WrapperSettings settings(&profile);
        settings.LoadProfile();
        EXPECT_TRUE(settings.request.m_bCallByName);
        EXPECT_EQ(settings.connection.m_strUserId, "");
        settings.SaveProfile();
    }
    EXPECT_EQ(ReadFile(file),
              "[tolvane]\nDBServer=\nUserId=\nDestPath=\nSelectedDB=\nCallByName=1\n");
}

TEST(ProfileFileTest, AMissingSectionIsAddedAtTheEndWithTheFilesLineBreaks)
{
    ProfileText text("[other]\r\nx=1");
    ASSERT_TRUE(text.SetValue("tolvane", "UserId", "app"));
    EXPECT_EQ(text.Text(), "[other]\r\nx=1\r\n[tolvane]\r\nUserId=app\r\n");
}

TEST(ProfileFileTest, AValueWithALineBreakIsNotWrittenAndTheOldLineStays)
{
    const TempDir dir;
    const auto file = dir / "tolvane.ini";
    WriteFile(file, "[tolvane]\nDestPath=/old/\n");
    IniProfile profile(file, "tolvane");
    profile.WriteProfileString("DestPath", "/new/\n[tolvane]\nCallByName=7");
    profile.WriteProfileString("UserId", "a\rb");
    EXPECT_EQ(ReadFile(file), "[tolvane]\nDestPath=/old/\n");
}

TEST(ProfileFileTest, NumbersReadTheirLeadingDigits)
{
    const TempDir dir;
    const auto file = dir / "tolvane.ini";
    WriteFile(file, "[tolvane]\nA=2\nB=1x\nC=x\nD=-3\n");
    IniProfile profile(file, "tolvane");
    EXPECT_EQ(profile.GetProfileInt("A", 9), 2);
    EXPECT_EQ(profile.GetProfileInt("B", 9), 1);
    EXPECT_EQ(profile.GetProfileInt("C", 9), 0);
    EXPECT_EQ(profile.GetProfileInt("D", 9), -3);
    EXPECT_EQ(profile.GetProfileInt("Absent", 9), 9);
    profile.WriteProfileInt("A", 0);
    EXPECT_EQ(profile.GetProfileInt("A", 9), 0);
}

TEST(ProfileFileTest, ASaveReplacesTheFileInsteadOfRewritingIt)
{
    const TempDir dir;
    const auto file = dir / "tolvane.ini";
    WriteFile(file, "[tolvane]\nUserId=old\n");
    // A second name for the old file: rewriting in place would change it too.
    std::filesystem::create_hard_link(file, dir / "old-file");
    IniProfile(file, "tolvane").WriteProfileString("UserId", "new");
    EXPECT_EQ(ReadFile(file), "[tolvane]\nUserId=new\n");
    EXPECT_EQ(ReadFile(dir / "old-file"), "[tolvane]\nUserId=old\n");
    EXPECT_EQ(ListTree(dir.path()), (std::set<std::string>{"old-file", "tolvane.ini"}));
}

TEST(ProfileFileTest, AValueSavedAsItStandsLeavesTheFileUntouched)
{
    const TempDir dir;
    const auto file = dir / "tolvane.ini";
    WriteFile(file, "[tolvane]\nUserId=same\n");
    // The second name stays the file's only while the file is not replaced.
    std::filesystem::create_hard_link(file, dir / "same-file");
    IniProfile(file, "tolvane").WriteProfileString("UserId", "same");
    EXPECT_EQ(std::filesystem::hard_link_count(file), 2u);
    IniProfile(file, "tolvane").WriteProfileString("UserId", "other");
    EXPECT_EQ(std::filesystem::hard_link_count(file), 1u);
    EXPECT_EQ(ReadFile(file), "[tolvane]\nUserId=other\n");
}

TEST(ProfileFileTest, ACrashWhileSavingLeavesTheOldFileWhole)
{
    const TempDir dir;
    const auto file = dir / "tolvane.ini";
    const std::string before = "[tolvane]\nDBServer=SRV01\\INST\n; " + std::string(2000, 'c') + "\n";
    WriteFile(file, before);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The file size limit kills the saving process in the middle of its write.
        const rlimit limit{static_cast<rlim_t>(before.size()), static_cast<rlim_t>(before.size())};
        setrlimit(RLIMIT_FSIZE, &limit);
        std::signal(SIGXFSZ, SIG_DFL);
        IniProfile(file, "tolvane").WriteProfileString("UserId", std::string(10000, 'u'));
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the save was expected to be cut off";
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
    EXPECT_EQ(ReadFile(file), before);
}

TEST(ProfileFileTest, AProfileThatIsNoFileIsReadAsEmptyAndLeftAlone)
{
    const TempDir dir;
    const auto file = dir / "tolvane.ini";
    std::filesystem::create_directories(file / "inside");
    IniProfile profile(file, "tolvane");
    EXPECT_EQ(profile.GetProfileString("UserId", "default"), "default");
    profile.WriteProfileString("UserId", "app");
    EXPECT_EQ(ListTree(dir.path()), (std::set<std::string>{"tolvane.ini", "tolvane.ini/inside"}));
}

}  // namespace
}  // namespace tolvane
