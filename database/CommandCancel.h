#pragma once

#include <chrono>

namespace tolvane {

// For a program told to stop: every command waiting for the server gets the
// driver's cancel, and every later command and connection is refused
// (SQLSTATE HY008), so that no thread waits for an answer nobody wants.
// Safe to call from any thread, at any time, more than once.
void CancelAllCommands();

// Waits, at most `limit`, until no command waits for the server; false when
// one still does (a server that does not answer, not even the cancel).
bool AwaitCommandsEnded(std::chrono::milliseconds limit);

// Whether a login that a stop gave up on still runs on its thread, inside
// the driver: the libraries' clean-up at the program's end would free what
// that thread is using, so such a program ends without it.
bool AbandonedLoginsRunning();

// For the end of a program, after its last work (a profile saved, say):
// while such a login runs, its output is flushed and it ends at once with
// `exitCode`; otherwise this returns.
void EndAtOnceWhileLoginsRun(int exitCode);

}  // namespace tolvane
