#include "cli/Interruption.h"

#include <atomic>
#include <csignal>

namespace tolvane::cli {

namespace {
std::atomic<int> g_signal{0};
std::atomic<bool> g_outputClosed{false};

extern "C" void OnStopSignal(int signal)
{
    g_signal.store(signal);
}
}  // namespace

void InstallStopHandlers()
{
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);
#ifdef SIGPIPE
    // A closed pipe shows as a failed write, which is reported.
    std::signal(SIGPIPE, SIG_IGN);
#endif
}

bool StopRequested() { return g_signal.load() != 0 || g_outputClosed.load(); }

int StopSignal() { return g_signal.load(); }

void StopForClosedOutput() { g_outputClosed.store(true); }

bool OutputClosed() { return g_outputClosed.load(); }

}  // namespace tolvane::cli
