#include "cli/Interruption.h"

#include "database/CommandCancel.h"
#include "platform/StopRequests.h"

#include <atomic>
#include <csignal>

namespace tolvane::cli {

namespace {
std::atomic<bool> g_outputClosed{false};
std::atomic<bool> g_diskFull{false};

// On the watcher's thread, never in a signal handler.
void OnStop(int) { CancelAllCommands(); }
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
