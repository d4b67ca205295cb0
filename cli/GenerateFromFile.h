#pragma once

#include "cli/Options.h"

namespace tolvane::cli {

// tolvane-gen --from FILE: wrappers from a catalogue description.
int GenerateFromFile(const Options& options);

}  // namespace tolvane::cli
