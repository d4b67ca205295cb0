#pragma once

#include "cli/Options.h"

#include <functional>
#include <string>
#include <vector>

namespace tolvane {
struct ProjectSettings;
}

namespace tolvane::cli {

// The project file a run reads: --project, else tolvane.json in the current
// folder when no source was given; empty for none.
std::string ProjectFileFor(const Options& options);

// Fills what the command line left out from the project file. `given`
// tells whether an option (such as "--out") was on the command line.
void ApplyProjectSettings(Options& options, const ProjectSettings& settings,
                          const std::function<bool(const std::string&)>& given);

// The error for words the parser did not expect: options are named (up to
// any "="), other words never repeated, since one may be a password.
std::string UnexpectedArgumentsMessage(const std::vector<std::string>& words);

// Checks that need the environment and the disk: a --password-env variable
// that is not set, and an output folder that is missing (created with its
// parents). Prints the error and returns the exit code, or kExitOk. The
// password named by --password-env (empty for none) is read here, once for
// the run, into `password`.
int PrepareRun(const Options& options, std::string& password);

}  // namespace tolvane::cli
