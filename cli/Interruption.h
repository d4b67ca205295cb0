#pragma once

namespace tolvane::cli {

// A run stops between files when SIGINT or SIGTERM arrives or standard
// output is found closed: no new file is started, the files being written
// are completed or discarded.
void InstallStopHandlers();
bool StopRequested();
// The signal that stopped the run, or 0.
int StopSignal();

// Standard output could not be written (a closed pipe): stop the run.
void StopForClosedOutput();
bool OutputClosed();

}  // namespace tolvane::cli
