// SIGINT, SIGTERM and SIGHUP end a run wherever it waits (a full pipe,
// standard input, the server) with exit 128+N and nothing half done left
// behind; a file-size limit is a failed write; a run that holds a password
// writes no core file.

#include <nlohmann/json.hpp>

#include <sys/file.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "CliFixture.h"
#include "support/LiveChild.h"
#include "support/TestEndpoint.h"

namespace fs = std::filesystem;
using namespace tolvane::test;
using nlohmann::json;

namespace {

// `count` procedures "usp_<i>" with `width` parameters each.
std::string Procedures(int count, int width)
{
    json procedures = json::array();
    for (int i = 0; i < count; ++i) {
        json parameters = json::array();
        for (int p = 0; p < width; ++p)
            parameters.push_back({{"name", "@P" + std::to_string(p)}, {"direction", "INPUT"}, {"type", "int"},
                                  {"size", "4"}, {"odbcType", 4}});
        procedures.push_back({{"name", "usp_" + std::to_string(i)}, {"parameters", parameters}});
    }
    return json{{"database", "Sales"}, {"login", "app"}, {"procedures", procedures}}.dump();
}

// A server's catalogue of `count` procedures with long names, so that one
// command describing them all is far longer than the socket buffers.
std::string ServerFixture(int count)
{
    json procedures = json::array();
    for (int i = 0; i < count; ++i)
        procedures.push_back({{"name", "usp_" + std::string(100, 'n') + "_" + std::to_string(i)},
                              {"parameters", json::array({{{"name", "@Id"}, {"type", "int"}}})},
                              {"resultColumns", json::array({{{"name", "Id"}, {"type", "int"}}})}});
    return json{{"logins", json::array({{{"login", "app"}, {"password", "s3cret;{x}"}}})},
                {"databases", json::array({{{"name", "Sales"}, {"procedures", procedures}}})}}
        .dump();
}

std::string StoppedLine(int signal)
{
    return "tolvane-gen: stopped by signal " + std::to_string(signal) +
           "; the files written are complete, no other file was started\n";
}

// Where the run is held when the signal comes.
enum class Waiting {
    WritingAFullPipe,
    ReadingStandardInput,
    ReadingAFifo,
    ForTheServer,
    ForTheLogin,
    ForTheFolder,
    SendingAHeldRequest,  // the server reads no more of a long request
    SendingARequestReadOnAtTheStop,  // ... until the signal: the cancel then follows the request
    // The server answers nothing more, not even the cancel (it hung, or the
    // network drops every packet), from the command that lists, describes
    // one procedure, or describes many.
    ForASilentListing,
    ForASilentDescription,
    ForASilentBatch,
};

// Whether the kernel lists `pid` as waiting for a lock taken with flock.
bool WaitsForAFlock(pid_t pid)
{
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);) {
        std::istringstream words(line);
        std::string number, arrow, kind, advisory, mode, holder;
        if (words >> number >> arrow >> kind >> advisory >> mode >> holder && arrow == "->" && kind == "FLOCK" &&
            holder == std::to_string(pid))
            return true;
    }
    return false;
}

struct StopCase {
    const char* label;
    Waiting waiting;
    int signal;
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.label; }

class Stopping : public CliTest, public ::testing::WithParamInterface<StopCase> {
protected:
    fs::path m_tmp = m_root / "tmp";
};

TEST_P(Stopping, EndsPromptlyWithExit128PlusTheSignalAndLeavesNothingBehind)
{
    const StopCase& c = GetParam();
    fs::create_directory(m_tmp);
    const fs::path fifo = m_root / "catalogue.fifo";
    std::optional<TestEndpoint> endpoint;
    LiveChildOptions options;
    options.env = {{"TMPDIR", m_tmp.string()}, {"TOLVANE_STOP_PW", "s3cret;{x}"}};
    std::vector<std::string> args;
    switch (c.waiting) {
    case Waiting::WritingAFullPipe:
        // Far more names than a pipe holds: the run cannot end while nobody reads.
        WriteCatalogue(Procedures(40000, 0));
        options.pipeStdout = true;
        args = {"--from", m_catalogue.string(), "--list"};
        break;
    case Waiting::ReadingStandardInput:
        options.pipeStdin = true;
        args = {"--from", "-", "--all", "--out", m_out.string(), "--password-env", "TOLVANE_STOP_PW"};
        break;
    case Waiting::ReadingAFifo:
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        args = {"--from", fifo.string(), "--all", "--out", m_out.string()};
        break;
    case Waiting::ForTheFolder:
        // Another run holds the folder for as long as it likes: the writers wait for it.
        WriteCatalogue(Procedures(20, 2));
        args = {"--from", m_catalogue.string(), "--all", "--out", m_out.string()};
        break;
    case Waiting::ForTheServer:
    case Waiting::ForTheLogin: {
        // Every command (or every answer, the login's too) comes after a
        // minute: only the driver's cancel, or leaving the login, ends the wait sooner.
        EndpointOptions slow;
        (c.waiting == Waiting::ForTheServer ? slow.latencyMs : slow.delayMs) = 60000;
        endpoint.emplace(FixturePath("sales.json"), slow);
        args = {"--dsn", "Sales", "--login", "app", "--password-env", "TOLVANE_STOP_PW", "--all", "--out",
                m_out.string()};
        break;
    }
    case Waiting::ForASilentListing:
    case Waiting::ForASilentDescription:
    case Waiting::ForASilentBatch: {
        EndpointOptions silent;
        args = {"--dsn", "Sales", "--login", "app", "--password-env", "TOLVANE_STOP_PW"};
        if (c.waiting == Waiting::ForASilentListing) {
            silent.fallSilentAt = "sp_stored_procedures";
            args.push_back("--list");
        } else {
            silent.fallSilentAt =
                c.waiting == Waiting::ForASilentBatch ? "EXEC sp_describe_first_result_set" : "sp_sproc_columns";
            args.insert(args.end(), {"--all", "--out", m_out.string()});
            if (c.waiting == Waiting::ForASilentDescription)
                args.push_back("--per-procedure");
        }
        endpoint.emplace(FixturePath("sales.json"), silent);
        break;
    }
    case Waiting::SendingAHeldRequest:
    case Waiting::SendingARequestReadOnAtTheStop: {
        EndpointOptions holding;
        holding.holdRequests = (m_root / "release").string();
        const fs::path fixture = m_root / "server.json";
        WriteFile(fixture, ServerFixture(1000));
        endpoint.emplace(fixture.string(), holding);
        options.env.emplace_back("LD_PRELOAD", TOLVANE_SMALL_SEND_BUFFER);
        // A sanitizer's runtime then no longer comes first, which it takes for a mistake.
        const char* asan = getenv("ASAN_OPTIONS");
        options.env.emplace_back("ASAN_OPTIONS", std::string(asan ? asan : "") + ":verify_asan_link_order=0");
        args = {"--dsn", "Sales", "--login", "app", "--password-env", "TOLVANE_STOP_PW", "--all", "--out",
                m_out.string(), "--jobs", "1", "--batch-size", "1000"};
        break;
    }
    }
    const fs::path lockFile = m_out / ".tolvane-lock";
    int otherRun = -1;
    if (c.waiting == Waiting::ForTheFolder) {
        otherRun = open(lockFile.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(otherRun, 0);
        ASSERT_EQ(flock(otherRun, LOCK_EX), 0);
    }
    LiveChild run(TOLVANE_GEN, args, m_root / "err", options);
    ASSERT_TRUE(run.Started());
    // The FIFO's writer holds it open with half a catalogue: the run waits for the rest.
    int fifoWriter = -1;
    if (c.waiting == Waiting::ReadingAFifo)
        fifoWriter = open(fifo.c_str(), O_WRONLY);
    if (c.waiting == Waiting::ReadingStandardInput) {
        ASSERT_TRUE(run.WriteStdin(Procedures(50, 3).substr(0, 3000)));
    }
    if (fifoWriter >= 0) {
        ASSERT_EQ(write(fifoWriter, "{\"procedures\": [", 16), 16);
    }

    // The run is certainly in the middle: its handlers are in place, and
    // what it waits for cannot come.
    ASSERT_TRUE(LiveChild::WaitUntil([&] { return run.Catches(c.signal); })) << "the handlers were never installed";
    if (c.waiting == Waiting::WritingAFullPipe) {
        ASSERT_TRUE(LiveChild::WaitUntil([&] { return run.StdoutPending() > 0; }));
    }
    if (c.waiting == Waiting::ReadingStandardInput) {
        ASSERT_TRUE(LiveChild::WaitUntil([&] { return !ListTree(m_tmp).empty(); })) << "no spool to clean up";
    }
    if (c.waiting == Waiting::ForTheServer) {
        ASSERT_TRUE(LiveChild::WaitUntil([&] { return !endpoint->Batches().empty(); }));
    }
    if (c.waiting == Waiting::ForTheLogin) {
        ASSERT_TRUE(LiveChild::WaitUntil([&] { return LiveChild::SomeoneConnectedTo(endpoint->Port()); }));
    }
    if (c.waiting == Waiting::ForTheFolder) {
        ASSERT_TRUE(LiveChild::WaitUntil([&] { return WaitsForAFlock(run.Pid()); })) << "the run never waited";
    }
    if (c.waiting == Waiting::ForASilentListing || c.waiting == Waiting::ForASilentDescription ||
        c.waiting == Waiting::ForASilentBatch) {
        const auto silenced = [&] {
            for (const std::string& batch : endpoint->Batches())
                if (batch.starts_with("sp_sproc_columns") || batch.starts_with("EXEC sp_describe_first_result_set") ||
                    (c.waiting == Waiting::ForASilentListing && batch == "sp_stored_procedures"))
                    return true;
            return false;
        };
        ASSERT_TRUE(LiveChild::WaitUntil(silenced)) << "the silent command was never sent";
    }
    const bool held = c.waiting == Waiting::SendingAHeldRequest || c.waiting == Waiting::SendingARequestReadOnAtTheStop;
    if (held) {
        // Held with the request half out: the run is still writing it.
        ASSERT_TRUE(LiveChild::WaitUntil([&] { return !endpoint->Events().empty(); })) << "no request was held";
    }
    run.Signal(c.signal);
    if (c.waiting == Waiting::SendingARequestReadOnAtTheStop)
        WriteFile(m_root / "release", "");

    const std::optional<ProcessResult> result = run.WaitForEnd(std::chrono::seconds(30));
    if (fifoWriter >= 0)
        close(fifoWriter);
    // The other run ends only now, and removes the lock file as runs do.
    if (otherRun >= 0) {
        fs::remove(lockFile);
        close(otherRun);
    }
    ASSERT_TRUE(result) << "the run did not end within 30 s of the signal";
    EXPECT_EQ(result->signal, 0) << "ended by the signal's default action";
    EXPECT_EQ(result->exitCode, 128 + c.signal) << result->Describe();
    // A run held by another says so before it is stopped.
    const std::string waited = c.waiting == Waiting::ForTheFolder
                                   ? "tolvane-gen: another run (process " + std::to_string(getpid()) +
                                         ") is placing files in the folder (its lock file " + lockFile.string() +
                                         "); this run waits for it\n"
                                   : "";
    EXPECT_EQ(result->err, waited + StoppedLine(c.signal)) << "nothing but the stop is reported";
    EXPECT_TRUE(ListTree(m_out).empty()) << "no file was started";
    EXPECT_TRUE(ListTree(m_tmp).empty()) << "no spool of the input is left";
    if (held) {
        WriteFile(m_root / "release", "");
        // Whatever the run sent has arrived once the server reads it all:
        // a cancel written into the request would break its framing.
        const auto heldEnded = [&] {
            std::set<int> held, ended;
            for (const std::string& line : endpoint->Events()) {
                const json event = json::parse(line);
                (event.contains("held") ? held : ended).insert(event["conn"].get<int>());
            }
            return std::any_of(held.begin(), held.end(), [&](int conn) { return ended.count(conn) > 0; });
        };
        ASSERT_TRUE(LiveChild::WaitUntil(heldEnded)) << "the server never saw the held connection end";
        for (const std::string& event : endpoint->Events())
            EXPECT_FALSE(Contains(event, "fault")) << event;
    }
}

const StopCase kStopCases[] = {
    {"full_pipe_SIGTERM", Waiting::WritingAFullPipe, SIGTERM},
    {"full_pipe_SIGINT", Waiting::WritingAFullPipe, SIGINT},
    {"full_pipe_SIGHUP", Waiting::WritingAFullPipe, SIGHUP},
    {"stdin_SIGTERM", Waiting::ReadingStandardInput, SIGTERM},
    {"stdin_SIGINT", Waiting::ReadingStandardInput, SIGINT},
    {"stdin_SIGHUP", Waiting::ReadingStandardInput, SIGHUP},
    {"fifo_SIGTERM", Waiting::ReadingAFifo, SIGTERM},
    {"server_SIGTERM", Waiting::ForTheServer, SIGTERM},
    {"server_SIGINT", Waiting::ForTheServer, SIGINT},
    {"server_SIGHUP", Waiting::ForTheServer, SIGHUP},
    {"login_SIGTERM", Waiting::ForTheLogin, SIGTERM},
    {"login_SIGINT", Waiting::ForTheLogin, SIGINT},
    {"folder_SIGTERM", Waiting::ForTheFolder, SIGTERM},
    {"held_request_SIGINT", Waiting::SendingAHeldRequest, SIGINT},
    {"held_request_SIGTERM", Waiting::SendingAHeldRequest, SIGTERM},
    {"request_read_on_SIGINT", Waiting::SendingARequestReadOnAtTheStop, SIGINT},
    {"request_read_on_SIGTERM", Waiting::SendingARequestReadOnAtTheStop, SIGTERM},
    {"silent_listing_SIGTERM", Waiting::ForASilentListing, SIGTERM},
    {"silent_listing_SIGINT", Waiting::ForASilentListing, SIGINT},
    {"silent_description_SIGTERM", Waiting::ForASilentDescription, SIGTERM},
    {"silent_batch_SIGINT", Waiting::ForASilentBatch, SIGINT},
    {"silent_batch_SIGHUP", Waiting::ForASilentBatch, SIGHUP},
};

INSTANTIATE_TEST_SUITE_P(Cases, Stopping, ::testing::ValuesIn(kStopCases),
                         [](const auto& info) { return std::string(info.param.label); });

// A server that falls silent after a few procedures: the run that ends
// without it keeps the pairs written before, and leaves neither the
// folder's lock file nor a temporary file.
TEST_F(CliTest, AStopThatLeavesASilentServerLeavesWholePairsAndNoLockFile)
{
    EndpointOptions silent;
    silent.fallSilentAt = "sp_sproc_columns N'ListOrders'";
    TestEndpoint endpoint(FixturePath("sales.json"), silent);
    LiveChildOptions options;
    options.env = {{"TOLVANE_STOP_PW", "s3cret;{x}"}};
    LiveChild run(TOLVANE_GEN,
                  {"--dsn", "Sales", "--login", "app", "--password-env", "TOLVANE_STOP_PW", "--all", "--out",
                   m_out.string(), "--per-procedure", "--jobs", "1"},
                  m_root / "err", options);
    ASSERT_TRUE(run.Started());
    // The four procedures before it are described and their files written
    // (the folder's lock file with them): the run waits for the server alone.
    const std::set<std::string> written = {"AddOrder.cpp",         "AddOrder.h",         "Archive]Orders.cpp",
                                           "Archive]Orders.h",     "Customer'sOrders.cpp", "Customer'sOrders.h",
                                           "GetCustomer.cpp",      "GetCustomer.h"};
    const auto placed = [&] {
        const std::set<std::string> files = ListTree(m_out);
        return std::includes(files.begin(), files.end(), written.begin(), written.end());
    };
    ASSERT_TRUE(LiveChild::WaitUntil([&] {
        const std::vector<std::string> batches = endpoint.Batches();
        return placed() && !batches.empty() && batches.back().starts_with(silent.fallSilentAt);
    })) << "the run never reached the silent command with the earlier files written";
    ASSERT_TRUE(fs::exists(m_out / ".tolvane-lock"));
    run.Signal(SIGTERM);
    const std::optional<ProcessResult> result = run.WaitForEnd(std::chrono::seconds(30));
    ASSERT_TRUE(result) << "the run did not end within 30 s of the signal";
    EXPECT_EQ(result->exitCode, 128 + SIGTERM) << result->Describe();
    EXPECT_EQ(result->err, StoppedLine(SIGTERM));
    EXPECT_EQ(ListTree(m_out), written) << "the pairs written, and nothing else";
}

// The check of the catalogue before anything is written sees a stop too,
// also when its input never makes it wait: a pipe kept full ends within a
// block of the signal, long before its end.
TEST_F(CliTest, AStopEndsTheCheckOfACatalogueThatNeverMakesItWait)
{
    std::signal(SIGPIPE, SIG_IGN);
    fs::create_directory(m_root / "tmp");
    LiveChildOptions options;
    options.pipeStdin = true;
    options.env = {{"TMPDIR", (m_root / "tmp").string()}};
    LiveChild run(TOLVANE_GEN, {"--from", "-", "--all", "--check", "--out", m_out.string()}, m_root / "err", options);
    ASSERT_TRUE(LiveChild::WaitUntil([&] { return run.Catches(SIGTERM); }));

    // Procedures without end, up to far more than the run can read after the signal.
    const std::string chunk = [] {
        std::string procedures = Procedures(400, 4);
        const size_t open = procedures.find('[') + 1, close = procedures.rfind(']');
        return procedures.substr(open, close - open) + ",";
    }();
    constexpr size_t kInput = 64u << 20;
    std::atomic<size_t> written{0};
    std::thread writer([&] {
        if (!run.WriteStdin("{\"procedures\": ["))
            return;
        while (written.load() < kInput && run.WriteStdin(chunk))
            written += chunk.size();
    });
    const bool reading = LiveChild::WaitUntil([&] { return written.load() >= (4u << 20); });
    run.Signal(SIGTERM);
    const std::optional<ProcessResult> result = run.WaitForEnd(std::chrono::seconds(60));
    run.CloseStdin();
    writer.join();
    ASSERT_TRUE(reading);
    ASSERT_TRUE(result) << "the run did not end within a minute of the signal";
    EXPECT_EQ(result->exitCode, 128 + SIGTERM) << result->Describe();
    EXPECT_EQ(result->err, StoppedLine(SIGTERM));
    EXPECT_LT(written.load(), kInput) << "the whole input was read after the signal";
    EXPECT_TRUE(ListTree(m_root / "tmp").empty()) << "the copy of the input is left";
}

// A file-size limit (SIGXFSZ at its default action, as a shell's ulimit -f
// leaves it) makes writes fail; it never kills the run.
TEST_F(CliTest, AFileSizeLimitIsAFailedWriteAndNeverKillsTheRun)
{
    WriteCatalogue(Procedures(3, 200));
    LiveChildOptions options;
    options.fileSizeLimit = 4096;
    LiveChild run(TOLVANE_GEN, {"--from", m_catalogue.string(), "--all", "--out", m_out.string()}, m_root / "err",
                  options);
    const std::optional<ProcessResult> result = run.WaitForEnd(std::chrono::seconds(60));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->signal, 0) << "killed by SIGXFSZ";
    EXPECT_EQ(result->exitCode, 1) << result->Describe();
    EXPECT_TRUE(ListTree(m_out).empty()) << "no file fits under the limit: neither a part nor a temporary file stays";
}

// The core-file limit of a run held in the middle (its catalogue still to
// come on standard input): none with a password, the inherited one without.
TEST_F(CliTest, ARunThatHoldsAPasswordCanWriteNoCoreFile)
{
    struct Case {
        const char* label;
        std::vector<std::string> extra;
        bool holdsPassword;
    };
    const Case cases[] = {
        {"--password-env", {"--password-env", "TOLVANE_CORE_PW"}, true},
        {"no password", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        LiveChildOptions options;
        options.pipeStdin = true;
        options.coreLimit = 1 << 20;
        options.env = {{"TOLVANE_CORE_PW", "s3cret"}};
        std::vector<std::string> args = {"--from", "-", "--all", "--out", m_out.string()};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        LiveChild run(TOLVANE_GEN, args, m_root / "err", options);
        ASSERT_TRUE(LiveChild::WaitUntil([&] { return run.Catches(SIGTERM); }));
        const std::string line = run.CoreLimitLine();
        // "Max core file size  <soft>  <hard>  bytes": the hard limit is what a crash cannot pass.
        std::istringstream words(line.substr(std::string("Max core file size").size()));
        std::string soft, hard;
        words >> soft >> hard;
        EXPECT_EQ(hard, c.holdsPassword ? "0" : std::to_string(1 << 20)) << line;
        if (c.holdsPassword) {
            EXPECT_EQ(soft, "0") << line;
        }
        run.CloseStdin();
        ASSERT_TRUE(run.WaitForEnd(std::chrono::seconds(30)));
    }
}

}  // namespace
