#include "platform/CommandLine.h"
#include "platform/FileNames.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

namespace tolvane {
namespace {

TEST(FileNames, FolderPartEndsAtTheLastSeparator)
{
    const struct {
        const char* path;
        const char* folder;
    } cases[] = {
        {"", ""},
        {"name.json", ""},
        {"sub/name.json", "sub/"},
        {"/abs/sub/name.json", "/abs/sub/"},
        {"sub/", "sub/"},
#ifdef _WIN32
        {"C:\\src\\db\\name.json", "C:\\src\\db\\"},
        {"C:/src\\name.json", "C:/src\\"},
        {"C:name.json", "C:"},
#else
        // A backslash is an ordinary character in a Linux file name.
        {"sub\\name.json", ""},
        {"a/sub\\name.json", "a/"},
#endif
    };
    for (const auto& c : cases)
        EXPECT_EQ(FolderPart(c.path), c.folder) << "path " << c.path;
}

// Windows drops blanks and dots at the end of each part of a path: such an
// output folder would be another folder. Only Windows refuses it.
TEST(FileNames, AFolderNameWindowsWouldChangeIsRefusedThere)
{
    const struct {
        const char* folder;
        const char* refusal;  // nullptr: fine
    } cases[] = {
        {"src\\db ", "the folder name \"src\\db \" ends with a blank, which Windows drops"},
        {"src\\db.", "the folder name \"src\\db.\" ends with a dot, which Windows drops"},
        {"src/db . /", "the folder name \"src/db . /\" ends with a blank, which Windows drops"},
        {"src \\db", "the folder name \"src \\db\" has a part (\"src \") that ends with a blank, which Windows drops"},
        {"C:\\out\\gen\\", nullptr},
        {"..\\gen", nullptr},
        {".", nullptr},
        {"./gen/..", nullptr},
        {"my db\\.hidden x", nullptr},
        {"gen", nullptr},
    };
    for (const auto& c : cases) {
        const std::optional<std::string> refusal = WindowsFolderNameRefusal(c.folder);
        EXPECT_EQ(refusal, c.refusal ? std::optional<std::string>(c.refusal) : std::nullopt) << c.folder;
#ifdef _WIN32
        EXPECT_EQ(FolderNameRefusal(c.folder), refusal) << c.folder;
#else
        EXPECT_EQ(FolderNameRefusal(c.folder), std::nullopt) << c.folder;
#endif
    }
}

TEST(FileNames, NamesAreComparedAsTheFileSystemDoes)
{
#ifdef _WIN32
    EXPECT_EQ(FileNameKey("usp_Ping.cpp"), FileNameKey("USP_PING.CPP"));
    EXPECT_EQ(FileNameKey("Gr\u00f6\u00dfe.h"), FileNameKey("GR\u00d6\u00dfE.H"));
    EXPECT_NE(FileNameKey("usp_Ping.cpp"), FileNameKey("usp_Ping.cp"));
#else
    EXPECT_NE(FileNameKey("usp_Ping.cpp"), FileNameKey("USP_PING.cpp"));
    EXPECT_EQ(FileNameKey("Gr\u00f6\u00dfe.h"), "Gr\u00f6\u00dfe.h");
#endif
}

TEST(FileNames, AUtf8NameOpensTheFileOfThatName)
{
    // Letters outside every ANSI code page, which a narrow Windows call would lose.
    const std::string name = "Katalog-\xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1-\xD0\x9E\xD1\x82\xD1\x87\xD1\x91\xD1\x82.json";
    test::TempDir dir;
    const std::string path = WithTrailingSeparator(Utf8FromPath(dir.path())) + name;

    std::FILE* file = OpenFile(path, "wb");
    ASSERT_NE(file, nullptr);
    EXPECT_GE(std::fputs("{}", file), 0);
    EXPECT_EQ(std::fclose(file), 0);

    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        const std::u8string utf8 = entry.path().filename().u8string();
        names.insert(std::string(utf8.begin(), utf8.end()));
    }
    EXPECT_EQ(names, std::set<std::string>{name});
    EXPECT_EQ(test::ReadFile(PathFromUtf8(path)), "{}");

    std::FILE* again = OpenFile(path, "rb");
    ASSERT_NE(again, nullptr);
    std::fclose(again);
    EXPECT_EQ(OpenFile(path + ".missing", "rb"), nullptr);
}

TEST(CommandLine, AnUnsetVariableHasNoValue)
{
    EXPECT_FALSE(Utf8Environment("TOLVANE_TEST_SURELY_UNSET_VARIABLE").has_value());
    EXPECT_FALSE(Utf8Environment("").has_value());
}

}  // namespace
}  // namespace tolvane
