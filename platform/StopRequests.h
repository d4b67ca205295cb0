#pragma once

#include <functional>

namespace tolvane {

// Requests from outside to end the program: SIGINT, SIGTERM and SIGHUP; on
// Windows Ctrl+C and Ctrl+Break (taken as SIGINT) and closing the console
// (taken as SIGHUP, 1). Each becomes the number the exit code 128+N is made of.
using StopCallback = void (*)(int signal);

// For a run that must end promptly wherever it waits: the handlers restart
// no interrupted call, so a blocked read or write returns (EINTR) at once.
// `onStop` is called once, on a thread of its own, after the first request;
// from then on a call the main thread is blocked in is interrupted again
// every few milliseconds until the program ends, so no pipe or terminal can
// hold it.
void WatchStopRequests(StopCallback onStop);

// For an event loop: a descriptor that becomes readable at the first
// request (interrupted calls are restarted). `onStop`, if given, is called
// once on a thread of its own, for what cannot wait for the loop. -1 where
// there is none (Windows, where a window program has no console).
int StopRequestDescriptor(StopCallback onStop = nullptr);

// The first request's signal number, or 0.
int StopRequestSignal();

// While it lives, a request interrupts the calling thread's blocking calls
// as it does the main thread's, for a thread that may wait long (for a lock
// another program holds, say). Nothing on Windows, where such waits poll.
class StopInterruptsThisThread {
public:
    StopInterruptsThisThread();
    ~StopInterruptsThisThread();
    StopInterruptsThisThread(const StopInterruptsThisThread&) = delete;
    StopInterruptsThisThread& operator=(const StopInterruptsThisThread&) = delete;
};

// For a program whose main thread is left inside a driver, waiting for a
// server that answers nothing, not even a cancel: it ends at once from
// another thread. While it lives, a step registered here is what must still
// be done first (files being written finished, a lock file removed); the
// steps run on the ending thread, the latest first. A step must not wait for
// a thread that may be the one left waiting.
class StepAtForcedEnd {
public:
    explicit StepAtForcedEnd(std::function<void()> step);
    // Once the program has begun to end at once, does not return.
    ~StepAtForcedEnd();
    StepAtForcedEnd(const StepAtForcedEnd&) = delete;
    StepAtForcedEnd& operator=(const StepAtForcedEnd&) = delete;

    void Take() const { m_step(); }

private:
    std::function<void()> m_step;
};

// Runs every registered step, then ends the program with `exitCode` without
// the clean-up of its libraries, which would free what the left thread uses.
[[noreturn]] void EndAtOnce(int exitCode);

// A file-size limit makes a write fail (EFBIG) instead of ending the program.
void IgnoreFileSizeSignal();

}  // namespace tolvane
