#pragma once

#include "cli/Options.h"
#include "cli/RunValues.h"
#include "description/ProcedureName.h"

#include <string>
#include <vector>

namespace tolvane::cli {

// --prune is only for a run that chose by --all or by a project file's
// filters: with --procedure or --include on the command line a procedure
// left out is not one the source no longer lists.
bool PruneAllowed(const Options& options);

// The wrappers in the output folder whose procedure the source no longer
// lists (`listed`), named as the run names their files: each header that Tolvane wrote
// (its comment block says so) and the source file of its pair (the one that
// includes it first, after the runtime's headers). No other file. Sorted.
std::vector<std::string> StaleWrapperFiles(const RunValues& values, const std::vector<ProcedureName>& listed);

// After a run that ended with `exitCode`: removes the stale wrappers when it
// succeeded, reporting each ("removed: "); with `check`, lists them ("would
// be removed: ") whatever the check found. The run's exit code, 1 when a
// file could not be removed or, with `check`, when any would be.
int Prune(const RunValues& values, const std::vector<ProcedureName>& listed, bool check, int exitCode);

}  // namespace tolvane::cli
