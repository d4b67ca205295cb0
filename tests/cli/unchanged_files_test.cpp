// A run leaves a file that already holds what it would write alone (same
// inode, same modification time), with or without --force, so that a build
// recompiles nothing; a file that differs is still refused or replaced.

#include "CliFixture.h"

#include <functional>
#include <map>

#include <sys/stat.h>
#include <utime.h>

namespace fs = std::filesystem;
using namespace tolvane::test;

namespace {

// What identifies a file on disk: a file written again gets a new inode
// (it is renamed into place) and a new time.
struct Identity {
    // Zeros stand for a file that is not there, so a file that appears or vanishes changes its
    // identity too.
    ino_t inode = 0;
    time_t modified = 0;
    // Compares both members; EXPECT_EQ on single files and on whole maps of them relies on it.
    bool operator==(const Identity&) const = default;
};

// A failed stat gives the zero identity instead of an error, which lets a case start with a file
// missing.
Identity IdentityOf(const fs::path& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return {};
    return {st.st_ino, st.st_mtime};
}

// An old time, so that a file written again cannot keep it by chance.
void MakeOld(const fs::path& path)
{
    const struct utimbuf old {1000000000, 1000000000};
    // ASSERT_EQ returns from the function it stands in, so this helper must return void, and a
    // failure here does not by itself end the calling test.
    ASSERT_EQ(::utime(path.c_str(), &old), 0) << path;
}

// The output folder and what the run writes into it.
struct Folder {
    // The folder is a path, but header and source are the generated contents, from which a case
    // builds its edited versions.
    fs::path out;
    std::string header, source;
};

// Keeps the contents of one freshly generated pair as the reference: the tables put it back before
// each case and expect it again wherever a file is replaced.
class UnchangedFiles : public CliTest {
protected:
    void SetUp() override
    {
        CliTest::SetUp();
        WriteCatalogue(kTwoProcedures);
        const ProcessResult generated = Generate({"--procedure", "usp_Ping"});
        ASSERT_EQ(generated.exitCode, 0) << generated.Describe();
        m_header = ReadOut("usp_Ping.h");
        m_source = ReadOut("usp_Ping.cpp");
    }

    std::string m_header;
    std::string m_source;
};

// Each case restores the pair, changes the folder, notes the identities, runs the tool and
// compares. With the source edited and no --force, the run exits with 1, names {c} alone and
// leaves both files as they were; with --force it writes the source and still leaves the header.
TEST_F(UnchangedFiles, AreLeftAloneOrRefusedAsTheyCompare)
{
    struct Case {
        const char* label;
        std::function<void(const Folder&)> prepare;  // the folder before the run
        bool force;
        int exitCode;
        // Kept means not written, which is not the same as holding the generated text: a refused
        // run keeps the edited file.
        bool headerKept, sourceKept;  // same inode and time afterwards
        std::string out, err;         // {h} and {c} are the two paths
    };
    const std::string upToDate = "Following files are up to date:\n\n{h}\n{c}\n";
    const std::string replaced = "Following files has been created:\n\n{h}\n{c}\n";
    const std::vector<Case> cases = {
        {"identical files", [](const Folder&) {}, false, 0, true, true, upToDate, ""},
        {"identical files, --force", [](const Folder&) {}, true, 0, true, true, upToDate, ""},
        {"an LF checkout",
         [](const Folder& f) {
             // Line ends alone do not make a file differ: the LF pair counts as up to date and
             // stays LF, even under --force.
             WriteFile(f.out / "usp_Ping.h", WithLfEnds(f.header));
             WriteFile(f.out / "usp_Ping.cpp", WithLfEnds(f.source));
         },
         true, 0, true, true, upToDate, ""},
        {"a byte-order mark added to the header",
         [](const Folder& f) { WriteFile(f.out / "usp_Ping.h", "\xEF\xBB\xBF" + f.header); }, false, 1, true,
         true, "", "Following files already exists:\n\n{h}\n"},
        {"a byte-order mark added to the header, --force",
         [](const Folder& f) { WriteFile(f.out / "usp_Ping.h", "\xEF\xBB\xBF" + f.header); }, true, 0, false,
         true, "Following files has been created:\n\n{h}\nFollowing files are up to date:\n\n{c}\n", ""},
        {"the source edited",
         [](const Folder& f) { WriteFile(f.out / "usp_Ping.cpp", f.source + "// mine\r\n"); }, false, 1, true,
         true, "", "Following files already exists:\n\n{c}\n"},
        {"the source edited, --force",
         [](const Folder& f) { WriteFile(f.out / "usp_Ping.cpp", f.source + "// mine\r\n"); }, true, 0, true,
         false, "Following files has been created:\n\n{c}\nFollowing files are up to date:\n\n{h}\n", ""},
        {"both edited, --force",
         [](const Folder& f) {
             WriteFile(f.out / "usp_Ping.h", "x");
             WriteFile(f.out / "usp_Ping.cpp", "y");
         },
         true, 0, false, false, replaced, ""},
        {"the source missing",
         [](const Folder& f) { fs::remove(f.out / "usp_Ping.cpp"); }, false, 0, true, false,
         "Following files has been created:\n\n{c}\nFollowing files are up to date:\n\n{h}\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Undoes what the case before left behind, so that the cases do not depend on their order.
        WriteFile(m_out / "usp_Ping.h", m_header);
        WriteFile(m_out / "usp_Ping.cpp", m_source);
        c.prepare({m_out, m_header, m_source});
        const fs::path paths[2] = {m_out / "usp_Ping.h", m_out / "usp_Ping.cpp"};
        std::string before[2];
        Identity identities[2];
        // The state is taken after prepare and before the run. MakeOld has to precede IdentityOf,
        // or the noted time would be the one it replaces.
        for (int i = 0; i < 2; ++i) {
            if (fs::exists(paths[i])) {
                before[i] = ReadFile(paths[i]);
                MakeOld(paths[i]);
            }
            identities[i] = IdentityOf(paths[i]);
        }
        std::vector<std::string> args = {"--procedure", "usp_Ping"};
        if (c.force)
            args.push_back("--force");
        const ProcessResult run = Generate(args);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.Describe();
        // Puts the real paths in place of {h} and {c}. Each key is 3 characters long, hence the 3
        // in replace, and the search repeats until the key is gone, so a path must not contain it.
        auto expand = [this](std::string text) {
            for (const auto& [key, name] : {std::pair{"{h}", "usp_Ping.h"}, std::pair{"{c}", "usp_Ping.cpp"}})
                for (size_t at; (at = text.find(key)) != std::string::npos;)
                    text.replace(at, 3, OutPath(name));
            return text;
        };
        EXPECT_EQ(run.out, expand(c.out));
        EXPECT_EQ(run.err, expand(c.err));
        const bool kept[2] = {c.headerKept, c.sourceKept};
        const std::string generated[2] = {m_header, m_source};
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(paths[i].filename().string());
            if (kept[i]) {
                EXPECT_EQ(IdentityOf(paths[i]), identities[i]) << "the file was written again";
                // Inode 0 means there was no file before the run, hence nothing to read back.
                if (identities[i].inode != 0) {
                    EXPECT_EQ(ReadOut(paths[i].filename()), before[i]);
                }
            } else {
                // A new inode or a newer time is enough, and a file that was missing no longer has
                // the zero identity. The contents must then be the generated ones, with no trace
                // of the edit.
                EXPECT_NE(IdentityOf(paths[i]), identities[i]) << "the file was not written";
                EXPECT_EQ(ReadOut(paths[i].filename()), generated[i]);
            }
        }
    }
}

// --all takes its decisions from a listing of the folder made at the start,
// with the files written by worker threads: the same outcome.
TEST_F(UnchangedFiles, AnAllRunOverItsOwnOutputWritesNothing)
{
    // SetUp has already written the usp_Ping pair, so this run adds the files of the other
    // procedure.
    const ProcessResult run = Generate({"--all"});
    ASSERT_EQ(run.exitCode, 0) << run.Describe();
    std::map<std::string, Identity> before;
    for (const std::string& name : ListTree(m_out)) {
        MakeOld(m_out / name);
        before[name] = IdentityOf(m_out / name);
    }
    // Two procedures with a header and a source each; a lock file or temporary file left in the
    // folder would raise the count.
    ASSERT_EQ(before.size(), 4u);
    // Both passes compare with the same identities, so a file rewritten in the first would fail
    // the second too.
    for (const bool force : {false, true}) {
        SCOPED_TRACE(force ? "--force" : "without --force");
        const ProcessResult again = Generate(force ? std::vector<std::string>{"--all", "--force"}
                                                   : std::vector<std::string>{"--all"});
        EXPECT_EQ(again.exitCode, 0) << again.Describe();
        // There is one report for each procedure, and their order is fixed although worker threads
        // do the writing.
        EXPECT_EQ(again.out, "Following files are up to date:\n\n" + OutPath("usp_Ping.h") + "\n" +
                                 OutPath("usp_Ping.cpp") + "\nFollowing files are up to date:\n\n" +
                                 OutPath("OrderTotals.h") + "\n" + OutPath("OrderTotals.cpp") + "\n");
        std::map<std::string, Identity> after;
        for (const std::string& name : ListTree(m_out))
            after[name] = IdentityOf(m_out / name);
        // Comparing the whole maps also catches a file added or removed, not just one written
        // again.
        EXPECT_EQ(after, before);
    }
}

}  // namespace
