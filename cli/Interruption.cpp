#include "cli/Interruption.h"

#include "cli/ErrorOutput.h"
#include "database/CommandCancel.h"
#include "platform/StopRequests.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <string>
#include <system_error>
#include <thread>

namespace tolvane::cli {

namespace {
std::atomic<bool> g_outputClosed{false};
std::atomic<bool> g_diskFull{false};

// How long a stop waits for the server to acknowledge the cancel.
constexpr auto kCancelAcknowledged = std::chrono::milliseconds(500);

// A server that answers nothing, not even the cancel (it hung, or the
// network drops every packet), would hold a command's thread in the driver
// for as long as it likes: the run then ends without it, as a login under
// way is left, once the files being written are done.
void EndUnlessTheServerAnswers(int signal)
{
    if (AwaitCommandsEnded(kCancelAcknowledged))
        return;
    PrintError("stopped by signal " + std::to_string(signal) +
               "; the files written are complete, no other file was started");
    EndAtOnce(128 + signal);
}

// On the watcher's thread, never in a signal handler.
void OnStop(int signal)
{
    CancelAllCommands();
    // On a thread of its own: the watcher goes on interrupting blocked calls meanwhile.
    try {
        std::thread(EndUnlessTheServerAnswers, signal).detach();
    } catch (const std::system_error&) {
        EndUnlessTheServerAnswers(signal);
    }
}
}  // namespace

void InstallStopHandlers()
{
    WatchStopRequests(OnStop);
    IgnoreFileSizeSignal();
#ifdef SIGPIPE
    // A closed pipe shows as a failed write, which is reported.
    std::signal(SIGPIPE, SIG_IGN);
#endif
}

bool StopRequested() { return StopRequestSignal() != 0 || g_outputClosed.load() || g_diskFull.load(); }

int StopSignal() { return StopRequestSignal(); }

void StopForClosedOutput() { g_outputClosed.store(true); }

bool OutputClosed() { return g_outputClosed.load(); }

void StopForFullDisk() { g_diskFull.store(true); }

}  // namespace tolvane::cli
