/*
 * Checks on the real file system that private folders are distinct with mode 0700, and that a
 * private file has mode 0600, is replaced whole on rewriting and is not written through a planted
 * link.
 */
#include "platform/PrivateFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace tolvane::platform {
namespace {

// Uses lstat, so a symlink would report its own mode, not its target's. The mask keeps the setuid,
// setgid and sticky bits, so 0700 matches only when those are clear.
mode_t Mode(const std::string& path)
{
    struct stat status {};
    EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

std::string Read(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(PrivateFiles, AFolderAndFilesOnlyTheOwnerMayRead)
{
    const auto folder = MakePrivateFolder("private-files-test-");
    ASSERT_TRUE(folder);
    EXPECT_EQ(Mode(*folder), 0700u);
    const auto second = MakePrivateFolder("private-files-test-");
    ASSERT_TRUE(second);
    EXPECT_NE(*folder, *second);

    const std::string file = *folder + "/settings.conf";
    ASSERT_TRUE(WritePrivateFile(file, "first\n"));
    EXPECT_EQ(Mode(file), 0600u);
    ASSERT_TRUE(WritePrivateFile(file, "second\n"));
    EXPECT_EQ(Read(file), "second\n");
    EXPECT_EQ(Mode(file), 0600u);
    EXPECT_FALSE(std::filesystem::exists(file + ".new"));
}

TEST(PrivateFiles, ASymlinkInPlaceOfTheStagingFileIsNotFollowed)
{
    const auto folder = MakePrivateFolder("private-files-test-");
    ASSERT_TRUE(folder);
    const std::string target = *folder + "/elsewhere";
    // The temporary stream closes at the end of this statement, so the text is in the file before
    // the link is made.
    std::ofstream(target) << "keep";
    std::filesystem::create_symlink(target, *folder + "/settings.conf.new");
    ASSERT_TRUE(WritePrivateFile(*folder + "/settings.conf", "value\n"));
    EXPECT_EQ(Read(target), "keep");
    EXPECT_EQ(Read(*folder + "/settings.conf"), "value\n");
}

}  // namespace
}  // namespace tolvane::platform
