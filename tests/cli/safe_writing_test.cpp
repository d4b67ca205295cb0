// Files are never half-written, never written over without --force, never
// written through a symlink, and one run never writes over its own output:
// concurrent runs, signals, a closed stdout, a full disk, names in the way,
// and the catalogue read once from a pipe.

#include <chrono>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include "CliFixture.h"
#include "support/LiveChild.h"
#include "support/TestEndpoint.h"
#include "support/WaitUntil.h"

namespace fs = std::filesystem;
using namespace tolvane::test;
using nlohmann::json;

namespace {

// A catalogue of `count` procedures "usp_<i>" with `width` parameters each.
std::string ManyProcedures(int count, int width = 20, const std::vector<std::string>& names = {})
{
    json procedures = json::array();
    for (int i = 0; i < count; ++i) {
        json parameters = json::array();
        parameters.push_back({{"name", "@RETURN_VALUE"}, {"direction", "RETURN_VALUE"}, {"type", "int"},
                              {"size", "4"}, {"odbcType", 4}});
        for (int p = 0; p < width; ++p)
            parameters.push_back({{"name", "@Parameter" + std::to_string(p)}, {"direction", "INPUT"},
                                  {"type", "varchar"}, {"size", "40"}, {"odbcType", 12}});
        const std::string name = i < static_cast<int>(names.size()) ? names[i] : "usp_" + std::to_string(i);
        procedures.push_back({{"name", name}, {"parameters", parameters}});
    }
    return json{{"database", "Sales"}, {"login", "app"}, {"procedures", procedures}}.dump();
}

bool IsTemporary(const fs::path& path) { return path.filename().string().rfind(".tolvane-", 0) == 0; }

// A child started without waiting for it; what it says goes to two files.
// With a held output its standard output is instead a small pipe that nobody
// reads until Wait(): a pause point the test controls, as the run stops
// taking work once its reports fill the pipe.
class Child {
public:
    Child(const std::vector<std::string>& args, const fs::path& logs, const std::string& password = "pw",
          bool holdOutput = false)
        : m_out(logs.string() + ".out"), m_err(logs.string() + ".err")
    {
        std::vector<char*> argv;
        std::string program = TOLVANE_GEN;
        argv.push_back(program.data());
        std::vector<std::string> copy = args;
        for (std::string& arg : copy)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        int held[2] = {-1, -1};
        if (holdOutput && pipe2(held, O_CLOEXEC) == 0)
            fcntl(held[1], F_SETPIPE_SZ, 4096);
        m_pid = fork();
        if (m_pid == 0) {
            const int out = held[1] >= 0 ? held[1] : open(m_out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int err = open(m_err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(out, STDOUT_FILENO);
            dup2(err, STDERR_FILENO);
            setenv("TOLVANE_SAFE_PW", password.c_str(), 1);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
        if (held[1] >= 0)
            close(held[1]);
        m_heldOutput = held[0];
    }
    void Signal(int signal) { kill(m_pid, signal); }
    ProcessResult Wait()
    {
        ProcessResult result;
        const bool held = m_heldOutput >= 0;
        if (held) {
            char buffer[65536];
            for (ssize_t n; (n = read(m_heldOutput, buffer, sizeof buffer)) != 0;) {
                if (n > 0)
                    result.out.append(buffer, static_cast<size_t>(n));
                else if (errno != EINTR)
                    break;
            }
            close(m_heldOutput);
            m_heldOutput = -1;
        }
        WaitForChild(m_pid, result);
        if (!held)
            result.out = ReadFile(m_out);
        result.err = ReadFile(m_err);
        return result;
    }

private:
    std::string m_out;
    std::string m_err;
    pid_t m_pid = -1;
    int m_heldOutput = -1;
};

// Waits until `dir` holds at least `count` entries; false after a limit no healthy run comes near.
bool WaitForEntries(const fs::path& dir, size_t count)
{
    return WaitUntil([&] {
        size_t n = 0;
        for (auto it = fs::directory_iterator(dir); it != fs::directory_iterator(); ++it)
            ++n;
        return n >= count;
    });
}

class SafeWriting : public CliTest {
protected:
    // The files a whole run writes alone, for comparing bytes.
    std::map<std::string, std::string> Reference(const std::vector<std::string>& extra, const std::string& folder,
                                                 const std::string& password = "pw")
    {
        const fs::path dir = m_root / folder;
        fs::create_directory(dir);
        std::vector<std::string> args = {"--from", m_catalogue.string(), "--out", dir.string(),
                                         "--password-env", "TOLVANE_SAFE_PW"};
        args.insert(args.end(), extra.begin(), extra.end());
        const ProcessResult run = Run(args, WithEnv("TOLVANE_SAFE_PW", password));
        EXPECT_EQ(run.exitCode, 0) << run.Describe();
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::directory_iterator(dir))
            files[entry.path().filename().string()] = ReadFile(entry.path());
        return files;
    }

    std::vector<std::string> GenArgs(const std::vector<std::string>& extra) const
    {
        std::vector<std::string> args = {"--from", m_catalogue.string(), "--out", m_out.string(),
                                         "--password-env", "TOLVANE_SAFE_PW"};
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }

    // Every entry of the output folder is a whole file of one of the references.
    void ExpectOnlyWholeFiles(const std::vector<const std::map<std::string, std::string>*>& references)
    {
        for (const auto& entry : fs::directory_iterator(m_out)) {
            const std::string name = entry.path().filename().string();
            EXPECT_FALSE(IsTemporary(entry.path())) << "temporary file left: " << name;
            if (IsTemporary(entry.path()) || !entry.is_regular_file())
                continue;
            const std::string bytes = ReadFile(entry.path());
            bool whole = false;
            for (const auto* reference : references) {
                const auto found = reference->find(name);
                whole = whole || (found != reference->end() && found->second == bytes);
            }
            EXPECT_TRUE(whole) << name << " is not one run's whole file (" << bytes.size() << " bytes)";
        }
    }
};

// Two procedures of one run whose files are the same, also when the folder ignores case.
struct CollisionCase {
    const char* label;
    bool force;
};

void PrintTo(const CollisionCase& c, std::ostream* os);

class Collisions : public SafeWriting, public ::testing::WithParamInterface<CollisionCase> {};

TEST_P(Collisions, TheLaterProcedureIsNotWrittenAndNamesTheEarlier)
{
    const std::vector<std::string> names = {"Order Totals", "usp_Ping", "OrderTotals", "a/b", "a_b", "USP_PING",
                                            "Esc\x1b[2J", "Esc_[2J"};
    WriteCatalogue(ManyProcedures(static_cast<int>(names.size()), 2, names));
    const auto alone = Reference({"--procedure", "Order Totals"}, "alone");
    // A file that was there before the run: only --force replaces it.
    WriteFile(m_out / "a_b.h", "before the run\n");

    std::vector<std::string> args = {"--all"};
    if (GetParam().force)
        args.push_back("--force");
    const ProcessResult run = Run(GenArgs(args), WithEnv("TOLVANE_SAFE_PW", "pw"));
    EXPECT_EQ(run.exitCode, 1) << run.Describe();
    for (const auto& [later, earlier] : std::vector<std::pair<std::string, std::string>>{
             {"OrderTotals", "Order Totals"}, {"a_b", "a/b"}, {"USP_PING", "usp_Ping"},
             {"Esc_[2J", "Esc\\x1b[2J"}}) {
        EXPECT_TRUE(Contains(run.err, "\"" + later + "\" was not written")) << run.err;
        EXPECT_TRUE(Contains(run.err, "are those of \"" + earlier + "\"")) << run.err;
    }
    EXPECT_FALSE(Contains(run.err, "\x1b")) << "a control character reached the terminal";

    EXPECT_EQ(ReadOut("OrderTotals.cpp"), alone.at("OrderTotals.cpp")) << "the earlier file keeps its bytes";
    EXPECT_EQ(ReadOut("OrderTotals.h"), alone.at("OrderTotals.h"));
    EXPECT_TRUE(Contains(ReadOut("usp_Ping.cpp"), "[usp_Ping]"));
    std::set<std::string> files = {"OrderTotals.cpp", "OrderTotals.h", "usp_Ping.cpp", "usp_Ping.h", "a_b.h",
                                   "Esc_[2J.cpp", "Esc_[2J.h"};
    if (GetParam().force) {
        EXPECT_TRUE(Contains(ReadOut("a_b.h"), "class Ca_b")) << "--force replaces what was there before";
        EXPECT_TRUE(Contains(ReadOut("a_b.cpp"), "[a/b]"));
        files.insert("a_b.cpp");
    } else {
        EXPECT_EQ(ReadOut("a_b.h"), "before the run\n");
        EXPECT_TRUE(Contains(run.err, "Following files already exists:\n\n" + OutPath("a_b.h") + "\n")) << run.err;
    }
    EXPECT_EQ(ListTree(m_out), files);
}

void PrintTo(const CollisionCase& c, std::ostream* os) { *os << c.label; }

INSTANTIATE_TEST_SUITE_P(Cases, Collisions,
                         ::testing::Values(CollisionCase{"without_force", false}, CollisionCase{"with_force", true}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(SafeWriting, TwoConcurrentRunsLeaveOnlyWholeFilesOfOneRun)
{
    WriteCatalogue(ManyProcedures(1500));
    const auto first = Reference({"--all"}, "first", "one");
    const auto second = Reference({"--all"}, "second", "two");
    for (const bool force : {false, true}) {
        SCOPED_TRACE(force ? "with --force" : "without --force");
        fs::remove_all(m_out);
        fs::create_directory(m_out);
        std::vector<std::string> extra = {"--all"};
        if (force)
            extra.push_back("--force");
        Child a(GenArgs(extra), m_root / "a", "one");
        Child b(GenArgs(extra), m_root / "b", "two");
        const ProcessResult ra = a.Wait();
        const ProcessResult rb = b.Wait();
        EXPECT_EQ(ra.signal, 0);
        EXPECT_EQ(rb.signal, 0);
        if (!force) {
            EXPECT_TRUE(ra.exitCode == 1 || rb.exitCode == 1) << ra.Describe() << rb.Describe();
            const ProcessResult& loser = ra.exitCode == 1 ? ra : rb;
            EXPECT_TRUE(Contains(loser.err, "Following files already exists:")) << loser.Describe();
        }
        EXPECT_EQ(ListTree(m_out).size(), 3000u);
        ExpectOnlyWholeFiles({&first, &second});
    }
}

TEST_F(SafeWriting, ASymlinkPlantedDuringTheRunIsNeitherFollowedNorReplacedWithoutForce)
{
    WriteCatalogue(ManyProcedures(3000));
    const fs::path victim = m_root / "victim.txt";
    for (const bool force : {false, true}) {
        SCOPED_TRACE(force ? "with --force" : "without --force");
        fs::remove_all(m_out);
        fs::create_directory(m_out);
        WriteFile(victim, "keep me\n");
        std::vector<std::string> extra = {"--all"};
        if (force)
            extra.push_back("--force");
        // Its reports are not read until the links are in place: the run cannot get far past
        // its first files, and the last procedure's come well after the links.
        Child run(GenArgs(extra), m_root / "run", "pw", true);
        ASSERT_TRUE(WaitForEntries(m_out, 2));
        ASSERT_FALSE(fs::exists(fs::symlink_status(m_out / "usp_2999.h")));
        fs::create_symlink(victim, m_out / "usp_2999.h");
        fs::create_symlink(victim, m_out / "usp_2999.cpp");
        const ProcessResult result = run.Wait();
        EXPECT_EQ(ReadFile(victim), "keep me\n") << "the symlink was followed";
        if (!force) {
            EXPECT_EQ(result.exitCode, 1) << result.Describe();
            EXPECT_TRUE(Contains(result.err, "Following files already exists:\n\n" + OutPath("usp_2999.h")))
                << result.Describe();
            EXPECT_TRUE(fs::is_symlink(m_out / "usp_2999.h"));
        }
        for (const auto& entry : fs::directory_iterator(m_out))
            EXPECT_FALSE(IsTemporary(entry.path())) << entry.path();
    }
}

TEST_F(SafeWriting, SigtermMidRunLeavesOnlyWholeFilesAndNoTemporaryFile)
{
    WriteCatalogue(ManyProcedures(4000, 40));
    const auto whole = Reference({"--all"}, "whole");
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        fs::remove_all(m_out);
        fs::create_directory(m_out);
        WriteFile(m_out / "usp_3999.h", "old, must stay\n");
        // Nobody reads the reports: once the first is in the pipe, the run
        // is certainly in the middle, as 4000 reports cannot pass it.
        LiveChildOptions options;
        options.pipeStdout = true;
        options.env = {{"TOLVANE_SAFE_PW", "pw"}};
        LiveChild run(TOLVANE_GEN, GenArgs({"--all", "--force"}), m_root / "run.err", options);
        ASSERT_TRUE(LiveChild::WaitUntil([&] { return run.Catches(signal) && run.StdoutPending() > 0; }));
        run.Signal(signal);
        const std::optional<ProcessResult> result = run.WaitForEnd(std::chrono::seconds(30));
        ASSERT_TRUE(result) << "the run did not end within 30 s of the signal";
        EXPECT_EQ(result->exitCode, 128 + signal) << result->Describe();
        EXPECT_TRUE(Contains(result->err, "stopped by signal")) << result->Describe();
        EXPECT_LT(ListTree(m_out).size(), 8000u) << "the run did not stop";
        EXPECT_EQ(ReadOut("usp_3999.h"), "old, must stay\n");
        std::map<std::string, std::string> expected = whole;
        expected["usp_3999.h"] = "old, must stay\n";
        ExpectOnlyWholeFiles({&expected});
    }
}

// A run killed outright (SIGKILL) leaves the temporary files of the pairs
// its writers had ready (held here, while another run holds the folder);
// the next run into the folder removes them, and nothing else. (How a pair
// left half placed is put back: tests/platform/leftover_recovery_test.cpp.)
TEST_F(SafeWriting, TheRunAfterASigkillRemovesWhatItLeftAndNothingElse)
{
    WriteCatalogue(ManyProcedures(200, 10));
    const auto before = Reference({"--all"}, "before");
    for (const auto& [name, bytes] : before)
        WriteFile(m_out / name, bytes);
    WriteFile(m_out / "notes.txt", "mine\n");
    WriteFile(m_out / ".tolvane-notes.txt", "mine too\n");
    const fs::path lock = m_out / ".tolvane-lock";
    const int held = open(lock.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    const fs::path err = m_root / "run.err";
    LiveChildOptions options;
    options.env = {{"TOLVANE_SAFE_PW", "pw"}};
    LiveChild run(TOLVANE_GEN, GenArgs({"--all", "--force", "--call-style", "index"}), err, options);
    const bool waiting =
        LiveChild::WaitUntil([&] { return fs::exists(err) && Contains(ReadFile(err), "this run waits for it"); });
    run.Signal(SIGKILL);
    const std::optional<ProcessResult> killed = run.WaitForEnd(std::chrono::seconds(60));
    flock(held, LOCK_UN);
    close(held);
    ASSERT_TRUE(waiting) << "the run never waited for the folder";
    ASSERT_TRUE(killed);
    ASSERT_EQ(killed->signal, SIGKILL);
    size_t left = 0;
    for (const std::string& name : ListTree(m_out))
        left += name.rfind(".tolvane-", 0) == 0 && name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0;
    ASSERT_GT(left, 0u) << "the killed run left no temporary file";

    const ProcessResult next = Run(GenArgs({"--procedure", "usp_0", "--force"}), WithEnv("TOLVANE_SAFE_PW", "pw"));
    ASSERT_EQ(next.exitCode, 0) << next.Describe();
    std::set<std::string> expected = {"notes.txt", ".tolvane-notes.txt"};  // the lock file goes with the last run
    for (const auto& [name, bytes] : before) {
        expected.insert(name);
        EXPECT_EQ(ReadOut(name), bytes) << name;
    }
    EXPECT_EQ(ListTree(m_out), expected);
    EXPECT_EQ(ReadOut("notes.txt"), "mine\n");
    EXPECT_EQ(ReadOut(".tolvane-notes.txt"), "mine too\n");
}

TEST_F(SafeWriting, AClosedStdoutStopsTheRunWithAMessageAndExitOne)
{
    WriteCatalogue(ManyProcedures(3000));
    const auto whole = Reference({"--all"}, "whole");
    // As `| head -1`: the reading end is closed after the first line.
    const std::string command = std::string("'") + TOLVANE_GEN + "' --from '" + m_catalogue.string() + "' --out '" +
                                m_out.string() + "' --all --password-env TOLVANE_SAFE_PW 2>'" +
                                (m_root / "err").string() + "' | head -c 10 >/dev/null; echo ${PIPESTATUS[0]}";
    const ProcessResult shell = RunProcess("bash", {"-c", command}, WithEnv("TOLVANE_SAFE_PW", "pw"));
    EXPECT_EQ(shell.out, "1\n") << shell.Describe();
    const std::string err = ReadFile(m_root / "err");
    EXPECT_TRUE(Contains(err, "standard output is closed")) << err;
    EXPECT_LT(ListTree(m_out).size(), 6000u) << "the run did not stop";
    ExpectOnlyWholeFiles({&whole});
}

TEST_F(SafeWriting, AFullDiskLeavesOldFilesIntactAndNoPartialFile)
{
    WriteCatalogue(ManyProcedures(200, 40));
    const auto whole = Reference({"--all"}, "whole");
    if (mount("tmpfs", m_out.c_str(), "tmpfs", 0, "size=256k") != 0)
        GTEST_SKIP() << "a small tmpfs cannot be mounted here (" << strerror(errno) << ")";
    struct Unmount {
        const fs::path& dir;
        ~Unmount() { umount(dir.c_str()); }
    } unmount{m_out};
    // The last procedure comes when the disk is full: its old files must stay whole.
    const std::string oldHeader = whole.at("usp_199.h") + "// edited\r\n";
    const std::string oldSource = whole.at("usp_199.cpp") + "// edited\r\n";
    WriteFile(m_out / "usp_199.h", oldHeader);
    WriteFile(m_out / "usp_199.cpp", oldSource);

    const ProcessResult run = Run(GenArgs({"--all", "--force"}), WithEnv("TOLVANE_SAFE_PW", "pw"));
    EXPECT_EQ(run.exitCode, 1) << run.Describe();
    EXPECT_TRUE(Contains(run.err, "not written: No space left on device\n")) << run.Describe();
    EXPECT_EQ(ReadOut("usp_199.h"), oldHeader);
    EXPECT_EQ(ReadOut("usp_199.cpp"), oldSource);
    std::map<std::string, std::string> expected = whole;
    expected["usp_199.h"] = oldHeader;
    expected["usp_199.cpp"] = oldSource;
    ExpectOnlyWholeFiles({&expected});
}

// A folder with the header's name is never removed.
TEST_F(SafeWriting, AFolderNamedLikeTheHeaderIsReportedAndLeftAlone)
{
    WriteCatalogue(kTwoProcedures);
    for (const bool force : {false, true}) {
        SCOPED_TRACE(force ? "with --force" : "without --force");
        fs::remove_all(m_out);
        fs::create_directories(m_out / "usp_Ping.h");
        std::vector<std::string> extra = {"--all"};
        if (force)
            extra.push_back("--force");
        const ProcessResult run = Generate(extra);
        EXPECT_EQ(run.exitCode, 1) << run.Describe();
        EXPECT_TRUE(fs::is_directory(m_out / "usp_Ping.h"));
        EXPECT_FALSE(fs::exists(m_out / "usp_Ping.cpp"));
        EXPECT_TRUE(Contains(run.err, force ? NotCreatedReport(OutPath("usp_Ping.h"))
                                            : "Following files already exists:\n\n" + OutPath("usp_Ping.h")))
            << run.Describe();
        EXPECT_TRUE(Contains(run.out, CreatedReport(OutPath("OrderTotals.h"), OutPath("OrderTotals.cpp"))));
    }
}

// Anything but a file under the lock file's name would fail every pair (or,
// a FIFO, hold the run): the run refuses it before it writes anything.
TEST_F(SafeWriting, ALockFileThatIsNoFileIsRefusedBeforeAnythingIsWritten)
{
    WriteCatalogue(kTwoProcedures);
    const fs::path lock = m_out / ".tolvane-lock";
    const struct {
        const char* label;
        std::function<void()> make;
        const char* what;
    } cases[] = {
        {"folder", [&] { fs::create_directory(lock); }, "a folder"},
        {"symbolic link", [&] { fs::create_symlink(m_root / "elsewhere", lock); }, "a symbolic link"},
        {"FIFO", [&] { ASSERT_EQ(mkfifo(lock.c_str(), 0600), 0); }, "a FIFO or another special file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        fs::remove_all(m_out);
        fs::create_directory(m_out);
        c.make();
        for (const bool force : {false, true}) {
            std::vector<std::string> args = {"--from", m_catalogue.string(), "--all", "--out", m_out.string()};
            if (force)
                args.push_back("--force");
            LiveChild run(TOLVANE_GEN, args, m_root / "err");
            const std::optional<ProcessResult> result = run.WaitForEnd(std::chrono::seconds(60));
            ASSERT_TRUE(result) << "the run waited for the lock file";
            EXPECT_EQ(result->exitCode, 1) << result->Describe();
            EXPECT_EQ(result->err, "tolvane-gen: " + lock.string() + " is " + c.what +
                                       ", not the lock file that runs into the folder share; nothing was written: "
                                       "remove it and run again\n");
            EXPECT_EQ(ListTree(m_out), std::set<std::string>{".tolvane-lock"});
        }
    }
}

// A run held by another run's lock says so once, with that run's process
// id, and goes on when it is free.
TEST_F(SafeWriting, ARunWaitingForTheFolderSaysWhoHoldsItOnce)
{
    WriteCatalogue(kTwoProcedures);
    const fs::path lock = m_out / ".tolvane-lock";
    const int held = open(lock.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    const fs::path err = m_root / "err";
    LiveChild run(TOLVANE_GEN, {"--from", m_catalogue.string(), "--all", "--out", m_out.string()}, err);
    const std::string notice = "tolvane-gen: another run (process " + std::to_string(getpid()) +
                               ") is placing files in the folder (its lock file " + lock.string() +
                               "); this run waits for it\n";
    const bool said = LiveChild::WaitUntil([&] { return fs::exists(err) && Contains(ReadFile(err), notice); });
    flock(held, LOCK_UN);
    close(held);
    ASSERT_TRUE(said) << ReadFile(err);
    const std::optional<ProcessResult> result = run.WaitForEnd(std::chrono::seconds(60));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->exitCode, 0) << result->Describe();
    EXPECT_EQ(result->err, notice) << "said once, and nothing else";
    EXPECT_TRUE(fs::exists(m_out / "OrderTotals.cpp"));
}

// The catalogue is read once, so it can come from a pipe.
struct PipedInput {
    const char* label;
    std::string command;  // {gen} {catalogue} {out} are replaced
};

void PrintTo(const PipedInput& c, std::ostream* os) { *os << c.label; }

class PipedCatalogue : public SafeWriting, public ::testing::WithParamInterface<PipedInput> {};

TEST_P(PipedCatalogue, GivesTheSameFilesAsTheFile)
{
    WriteCatalogue(ManyProcedures(300));
    const auto expected = Reference({"--all"}, "expected");
    std::string command = GetParam().command;
    for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
             {"{gen}", TOLVANE_GEN}, {"{catalogue}", m_catalogue.string()}, {"{out}", m_out.string()},
             {"{fifo}", (m_root / "fifo").string()}}) {
        for (size_t at; (at = command.find(key)) != std::string::npos;)
            command.replace(at, key.size(), "'" + value + "'");
    }
    const ProcessResult run = RunProcess("bash", {"-c", command}, WithEnv("TOLVANE_SAFE_PW", "pw"));
    ASSERT_EQ(run.exitCode, 0) << run.Describe();
    EXPECT_EQ(ListTree(m_out).size(), expected.size());
    ExpectOnlyWholeFiles({&expected});
}

const PipedInput kPipedInputs[] = {
    {"dash", "cat {catalogue} | {gen} --from - --all --out {out} --password-env TOLVANE_SAFE_PW"},
    {"dev_stdin", "cat {catalogue} | {gen} --from /dev/stdin --all --out {out} --password-env TOLVANE_SAFE_PW"},
    {"process_substitution", "{gen} --from <(cat {catalogue}) --all --out {out} --password-env TOLVANE_SAFE_PW"},
    {"fifo", "mkfifo {fifo} && (cat {catalogue} > {fifo} &) && "
             "{gen} --from {fifo} --all --out {out} --password-env TOLVANE_SAFE_PW"},
    {"dash_named", "cat {catalogue} | {gen} --from - --procedure usp_7 --out {out} --password-env TOLVANE_SAFE_PW "
                   "&& {gen} --from {catalogue} --all --out {out} --password-env TOLVANE_SAFE_PW --force"},
};

INSTANTIATE_TEST_SUITE_P(Cases, PipedCatalogue, ::testing::ValuesIn(kPipedInputs),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(SafeWriting, AnInvalidPipedCatalogueIsAnInputErrorAndLeavesNoSpoolFile)
{
    const fs::path spool = m_root / "tmp";
    fs::create_directory(spool);
    ProcessOptions options;
    options.env = {{"TMPDIR", spool.string()}};
    const ProcessResult run = RunProcess(
        "bash", {"-c", std::string("echo '{\"procedures\": [{\"name\": 5}]}' | '") + TOLVANE_GEN + "' --from - --all --out '" +
                           m_out.string() + "'"},
        options);
    EXPECT_EQ(run.exitCode, 2) << run.Describe();
    EXPECT_TRUE(Contains(run.err, "standard input: procedures[0].name must be a text")) << run.err;
    EXPECT_TRUE(ListTree(m_out).empty());
    EXPECT_TRUE(ListTree(spool).empty());
}

TEST_F(SafeWriting, ABlankProcedureNameIsReportedAndWritesNothing)
{
    WriteCatalogue(ManyProcedures(3, 1, {"usp_A", "   ", ""}));
    const ProcessResult run = Generate({"--all"});
    EXPECT_EQ(run.exitCode, 1) << run.Describe();
    EXPECT_TRUE(Contains(run.err, "a procedure with an empty name (\"   \")")) << run.err;
    EXPECT_TRUE(Contains(run.err, "a procedure with an empty name (\"\")")) << run.err;
    EXPECT_EQ(ListTree(m_out), (std::set<std::string>{"usp_A.cpp", "usp_A.h"}));
}

TEST_F(SafeWriting, SnapshotOntoAnExistingFileNeedsForceAndIsReplacedWhole)
{
    TestEndpoint endpoint(FixturePath("sales.json"));
    const fs::path snapshot = m_root / "snapshot.json";
    WriteFile(snapshot, "old snapshot\n");
    auto snap = [&](std::vector<std::string> extra) {
        std::vector<std::string> args = {"--dsn", "Sales", "--login", "app", "--password-env", "TOLVANE_SAFE_PW",
                                         "--snapshot", snapshot.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        return Run(args, WithEnv("TOLVANE_SAFE_PW", "s3cret;{x}"));
    };
    const ProcessResult refused = snap({});
    EXPECT_EQ(refused.exitCode, 1) << refused.Describe();
    EXPECT_TRUE(Contains(refused.err, snapshot.string() + " already exists")) << refused.err;
    EXPECT_EQ(ReadFile(snapshot), "old snapshot\n");

    fs::remove(snapshot);
    fs::create_symlink(m_root / "victim.json", snapshot);
    WriteFile(m_root / "victim.json", "victim\n");
    const ProcessResult forced = snap({"--force"});
    ASSERT_EQ(forced.exitCode, 0) << forced.Describe();
    EXPECT_FALSE(fs::is_symlink(snapshot)) << "the symlink itself is replaced";
    EXPECT_EQ(ReadFile(m_root / "victim.json"), "victim\n");
    EXPECT_EQ(json::parse(ReadFile(snapshot))["database"], "Sales");
    for (const auto& entry : fs::directory_iterator(m_root.path()))
        EXPECT_FALSE(IsTemporary(entry.path())) << entry.path();
}

}  // namespace

namespace {

TEST_F(SafeWriting, ListShowsControlCharactersOfServerNamesEscaped)
{
    const fs::path fixture = m_root / "fixture.json";
    WriteFile(fixture, json{{"logins", {{{"login", "app"}, {"password", "pw"}}}},
                            {"databases", {{{"name", "Test"},
                                            {"procedures", {{{"name", "Esc\x1b]0;owned\x07"}},
                                                            {{"name", "Plain"}}}}}}}}
                           .dump());
    TestEndpoint endpoint(fixture.string());
    const ProcessResult run = Run({"--dsn", "Test", "--login", "app", "--password-env", "TOLVANE_SAFE_PW", "--list"},
                                  WithEnv("TOLVANE_SAFE_PW", "pw"));
    ASSERT_EQ(run.exitCode, 0) << run.Describe();
    EXPECT_EQ(run.out, "Esc\\x1b]0;owned\\x07\nPlain\n");
}

}  // namespace

namespace {

// Memory running out (here a 100 MB name under a limit on the address space)
// is a reported failure, never std::terminate.
TEST_F(SafeWriting, RunningOutOfMemoryIsReportedAndWritesNothing)
{
    WriteCatalogue(R"({"procedures": [{"name": ")" + std::string(100'000'000, 'A') + R"("}]})");
    const ProcessResult run = RunProcess(
        "bash", {"-c", "ulimit -v 350000 && exec '" + std::string(TOLVANE_GEN) + "' --from '" + m_catalogue.string() +
                           "' --all --out '" + m_out.string() + "'"});
    if (Contains(run.err, "ReserveShadowMemoryRange"))
        GTEST_SKIP() << "an address-space limit cannot be combined with AddressSanitizer";
    EXPECT_EQ(run.exitCode, 1) << run.Describe();
    EXPECT_TRUE(Contains(run.err, "tolvane-gen: out of memory")) << run.err;
    EXPECT_FALSE(Contains(run.err, "terminate")) << run.err;
    EXPECT_TRUE(ListTree(m_out).empty());
}

}  // namespace
