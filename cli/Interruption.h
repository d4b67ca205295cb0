#pragma once

namespace tolvane::cli {

// A run stops promptly when SIGINT, SIGTERM or SIGHUP arrives (on Windows
// Ctrl+C, Ctrl+Break or closing the console) or standard output is found
// closed: a blocked read or write returns, the commands waiting for the
// server are cancelled, no new file is started, the files being written are
// completed or discarded. A file-size limit shows as a failed write.
void InstallStopHandlers();
bool StopRequested();
// The signal that stopped the run, or 0.
int StopSignal();

// Standard output could not be written (a closed pipe): stop the run.
void StopForClosedOutput();
bool OutputClosed();

// The disk takes no more files: nothing more is described or written, and
// the run ends with its summary.
void StopForFullDisk();

}  // namespace tolvane::cli
