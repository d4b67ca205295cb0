// What a run killed while it places a pair leaves, and how the next run
// puts it back. The leftovers are made by the real placement in a child
// that ends at once (no destructor runs), as SIGKILL would end it.

#ifndef _WIN32

#include "platform/FilePlacement.h"
#include "platform/PlacementRecord.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace tolvane {
namespace {

namespace fs = std::filesystem;

// How far the killed run got with the pair a.h, a.cpp.
enum class KilledAfter { Recording, Header, Source };

// Places the new pair in a child that is ended after `stage`.
void KilledRun(const fs::path& dir, KilledAfter stage)
{
    const pid_t child = fork();
    if (child == 0) {
        PendingFile header, source;
        header.Open((dir / "a.h").string());
        header.Write("new header");
        source.Open((dir / "a.cpp").string());
        source.Write("new source");
        GroupFile files[] = {{&header, Placement::Replace}, {&source, Placement::Replace}};
        header.Prepare(Placement::Replace);
        source.Prepare(Placement::Replace);
        auto* record = new PlacementRecord;
        if (!record->Write(files, 2))
            _exit(1);
        // Never destroyed: the old header stays under its temporary name, as a kill leaves it.
        if (stage != KilledAfter::Recording && header.Commit(Placement::Replace, new PreviousFile) != PlaceOutcome::Placed)
            _exit(1);
        if (stage == KilledAfter::Source && source.Commit(Placement::Replace, new PreviousFile) != PlaceOutcome::Placed)
            _exit(1);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the placement failed";
}

std::set<std::string> Tolvanes(const fs::path& dir)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(".tolvane-", 0) == 0)
            names.insert(name);
    }
    return names;
}

TEST(LeftoverRecovery, AHalfPlacedPairGoesBackAndOnlyTolvanesTemporaryFilesGo)
{
    const struct {
        const char* label;
        bool oldHeader;  // a.h was there before the killed run
        KilledAfter stage;
        const char* header;  // what a.h holds after the recovery; nullptr: nothing
        const char* source;
    } cases[] = {
        {"recorded, nothing placed", true, KilledAfter::Recording, "old header", "old source"},
        {"header placed over the old one", true, KilledAfter::Header, "old header", "old source"},
        {"new header placed, no old one", false, KilledAfter::Header, nullptr, "old source"},
        {"both placed, the record left", true, KilledAfter::Source, "new header", "new source"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        test::TempDir dir;
        if (c.oldHeader)
            test::WriteFile(dir / "a.h", "old header");
        test::WriteFile(dir / "a.cpp", "old source");
        test::WriteFile(dir / "notes.tmp", "mine");
        test::WriteFile(dir / ".tolvane-lock", "");
        fs::create_directory(dir / ".tolvane-folder.tmp");
        KilledRun(dir.path(), c.stage);
        ASSERT_GT(Tolvanes(dir.path()).size(), 2u) << "the killed run left nothing to recover";

        RecoverLeftovers(dir.path().string());
        if (c.header) {
            EXPECT_EQ(test::ReadFile(dir / "a.h"), c.header);
        } else {
            EXPECT_FALSE(fs::exists(dir / "a.h"));
        }
        EXPECT_EQ(test::ReadFile(dir / "a.cpp"), c.source);
        EXPECT_EQ(test::ReadFile(dir / "notes.tmp"), "mine");
        EXPECT_EQ(Tolvanes(dir.path()), (std::set<std::string>{".tolvane-folder.tmp", ".tolvane-lock"}))
            << "only the temporary files and records go";
    }
}

}  // namespace
}  // namespace tolvane

#endif
