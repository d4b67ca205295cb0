#include "platform/StopRequests.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <thread>
#include <mutex>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>
#endif

namespace tolvane {

namespace {

// Only trivially destructible state: the watcher may outlive static destructors.
std::atomic<int> g_signal{0};
StopCallback g_onStop = nullptr;
constexpr auto kInterruptAgain = std::chrono::milliseconds(20);

bool Record(int signal)
{
    int none = 0;
    return g_signal.compare_exchange_strong(none, signal);
}

}  // namespace

int StopRequestSignal() { return g_signal.load(); }

namespace {

// Never destroyed: the program may end at once while its statics go.
struct ForcedEndSteps {
    std::mutex mutex;
    std::vector<StepAtForcedEnd*> steps;
    bool ending = false;
};

ForcedEndSteps& Steps()
{
    static ForcedEndSteps* const steps = new ForcedEndSteps;
    return *steps;
}

}  // namespace

StepAtForcedEnd::StepAtForcedEnd(std::function<void()> step) : m_step(std::move(step))
{
    ForcedEndSteps& all = Steps();
    const std::lock_guard lock(all.mutex);
    all.steps.push_back(this);
}

StepAtForcedEnd::~StepAtForcedEnd()
{
    ForcedEndSteps& all = Steps();
    std::unique_lock lock(all.mutex);
    if (all.ending) {
        // The step may be running: this thread waits for the end with it.
        lock.unlock();
        for (;;)
            std::this_thread::sleep_for(std::chrono::hours(1));
    }
    all.steps.erase(std::find(all.steps.begin(), all.steps.end(), this));
}

void EndAtOnce(int exitCode)
{
    ForcedEndSteps& all = Steps();
    std::vector<StepAtForcedEnd*> steps;
    {
        const std::lock_guard lock(all.mutex);
        all.ending = true;
        steps = all.steps;
    }
    for (auto step = steps.rbegin(); step != steps.rend(); ++step)
        (*step)->Take();
#ifdef _WIN32
    std::fflush(stdout);
#else
    // What was printed gets out, unless the left thread is in the middle of printing.
    if (::ftrylockfile(stdout) == 0) {
        std::fflush(stdout);
        ::funlockfile(stdout);
    }
#endif
    std::fflush(stderr);
    std::_Exit(exitCode);
}

#ifdef _WIN32

namespace {

HANDLE g_mainThread = nullptr;
constexpr int kConsoleClosed = 1;  // as SIGHUP, which Windows does not have

// A blocked read of a pipe or the console is ended by cancelling its I/O.
void InterruptMainThreadForever()
{
    for (;;) {
        if (g_mainThread)
            ::CancelSynchronousIo(g_mainThread);
        std::this_thread::sleep_for(kInterruptAgain);
    }
}

// Called by the system on a thread of its own.
BOOL WINAPI OnConsoleEvent(DWORD event)
{
    int signal = 0;
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT: signal = SIGINT; break;
    case CTRL_CLOSE_EVENT: signal = kConsoleClosed; break;
    default: return FALSE;
    }
    if (Record(signal)) {
        if (g_onStop)
            g_onStop(signal);
        try {
            std::thread(InterruptMainThreadForever).detach();
        } catch (const std::system_error&) {
            if (g_mainThread)
                ::CancelSynchronousIo(g_mainThread);
        }
    }
    // The process is ended as soon as this returns from a close: the run's
    // own end (within the system's few seconds) comes first.
    if (event == CTRL_CLOSE_EVENT)
        for (;;)
            ::Sleep(INFINITE);
    return TRUE;
}

}  // namespace

void WatchStopRequests(StopCallback onStop)
{
    g_onStop = onStop;
    ::DuplicateHandle(::GetCurrentProcess(), ::GetCurrentThread(), ::GetCurrentProcess(), &g_mainThread,
                      0, FALSE, DUPLICATE_SAME_ACCESS);
    ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

int StopRequestDescriptor(StopCallback) { return -1; }

void IgnoreFileSizeSignal() {}

StopInterruptsThisThread::StopInterruptsThisThread() = default;
StopInterruptsThisThread::~StopInterruptsThisThread() = default;

#else

namespace {

int g_pipe[2] = {-1, -1};
pthread_t g_mainThread;
const int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void OnStopSignal(int signal)
{
    const int saved = errno;
    Record(signal);
    const char byte = 1;
    // Non-blocking: a full pipe already says enough.
    if (g_pipe[1] >= 0 && ::write(g_pipe[1], &byte, 1) < 0) {
    }
    errno = saved;
}

bool Install(int flags)
{
    if (g_pipe[0] < 0 && ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    struct sigaction action = {};
    action.sa_handler = OnStopSignal;
    action.sa_flags = flags;
    sigemptyset(&action.sa_mask);
    for (const int signal : kStopSignals)
        sigaddset(&action.sa_mask, signal);
    for (const int signal : kStopSignals)
        ::sigaction(signal, &action, nullptr);
    return true;
}

void AwaitRequest()
{
    pollfd ready = {g_pipe[0], POLLIN, 0};
    while (::poll(&ready, 1, -1) < 0 && errno == EINTR) {
    }
    if (g_onStop)
        g_onStop(g_signal.load());
}

// A thread that never takes the stop signals itself: they go to the threads at work.
void StartWatcher(void (*watch)())
{
    sigset_t stops, previous;
    sigemptyset(&stops);
    for (const int signal : kStopSignals)
        sigaddset(&stops, signal);
    ::pthread_sigmask(SIG_BLOCK, &stops, &previous);
    try {
        std::thread(watch).detach();
    } catch (const std::system_error&) {
        // Without a watcher the flag is still set and the run stops between files.
    }
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

// The threads that asked to be interrupted too. Never destroyed: the
// watcher may outlive static destructors.
struct InterruptedThreads {
    std::mutex mutex;
    std::vector<pthread_t> threads;
};
InterruptedThreads& AlsoInterrupted()
{
    static InterruptedThreads* const threads = new InterruptedThreads;
    return *threads;
}

void Watch()
{
    AwaitRequest();
    const int signal = g_signal.load();
    // The signal may have come just before a blocking call, or to another
    // thread: the main thread's calls are interrupted until the program ends.
    for (;;) {
        ::pthread_kill(g_mainThread, signal);
        {
            // Held while they are signalled: a thread leaves the list only before it ends.
            InterruptedThreads& also = AlsoInterrupted();
            const std::lock_guard lock(also.mutex);
            for (const pthread_t thread : also.threads)
                ::pthread_kill(thread, signal);
        }
        std::this_thread::sleep_for(kInterruptAgain);
    }
}

}  // namespace

void WatchStopRequests(StopCallback onStop)
{
    g_onStop = onStop;
    g_mainThread = ::pthread_self();
    if (Install(0))
        StartWatcher(Watch);
}

int StopRequestDescriptor(StopCallback onStop)
{
    g_onStop = onStop;
    if (!Install(SA_RESTART))
        return -1;
    if (onStop)
        StartWatcher(AwaitRequest);
    return g_pipe[0];
}

void IgnoreFileSizeSignal() { std::signal(SIGXFSZ, SIG_IGN); }

StopInterruptsThisThread::StopInterruptsThisThread()
{
    InterruptedThreads& also = AlsoInterrupted();
    const std::lock_guard lock(also.mutex);
    also.threads.push_back(::pthread_self());
}

StopInterruptsThisThread::~StopInterruptsThisThread()
{
    InterruptedThreads& also = AlsoInterrupted();
    const std::lock_guard lock(also.mutex);
    const auto self = std::find_if(also.threads.begin(), also.threads.end(),
                                   [](pthread_t thread) { return ::pthread_equal(thread, ::pthread_self()); });
    if (self != also.threads.end())
        also.threads.erase(self);
}

#endif

}  // namespace tolvane
