#pragma once

#include "cli/Options.h"

#include <string>

namespace tolvane::cli {

// tolvane-gen --from FILE: the chosen procedures of a catalogue description,
// rendered and written, or with --check compared with the output folder.
int RunFromFile(const Options& options, const std::string& password);

// tolvane-gen --from FILE --list: the names as the procedure box shows them.
int ListFromFile(const Options& options);

}  // namespace tolvane::cli
