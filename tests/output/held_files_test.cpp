#include "output/HeldFiles.h"
#include "platform/FilePlacement.h"
#include "platform/PlatformFiles.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace tolvane {
namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(HeldFiles, NothingIsInPlaceUntilTheGroupIsPlacedAndThenAllIs)
{
    test::TempDir dir;
    const fs::path old = dir.path() / "old.h";
    std::ofstream(old) << "previous content that is longer";
    HeldFiles files;
    ASSERT_TRUE(files.Add(old.string(), "new\r\n", Placement::Replace));
    ASSERT_TRUE(files.Add((dir.path() / "fresh.cpp").string(), "bytes", Placement::Exclusive));
    EXPECT_EQ(Read(old), "previous content that is longer");
    EXPECT_FALSE(fs::exists(dir.path() / "fresh.cpp"));
    platform::FolderLock lock(dir.path().string() + "/");
    EXPECT_EQ(files.Place(lock).outcome, PlaceOutcome::Placed);
    EXPECT_EQ(Read(old), "new\r\n");
    EXPECT_EQ(Read(dir.path() / "fresh.cpp"), "bytes");
}

TEST(HeldFiles, AFileThatCannotBeWrittenIsRefusedWithTheSystemsReason)
{
    test::TempDir dir;
    HeldFiles files;
    EXPECT_FALSE(files.Add((dir.path() / "missing" / "file.h").string(), "x", Placement::Exclusive));
    EXPECT_TRUE(files.Error());
    EXPECT_FALSE(fs::exists(dir.path() / "missing"));
}

// Held files that are never placed leave nothing behind, not even a temporary file.
TEST(HeldFiles, FilesNeverPlacedLeaveNothing)
{
    test::TempDir dir;
    {
        HeldFiles files;
        ASSERT_TRUE(files.Add((dir.path() / "a.h").string(), "x", Placement::Exclusive));
    }
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

}  // namespace
}  // namespace tolvane
