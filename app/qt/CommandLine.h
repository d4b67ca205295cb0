#pragma once

#include <optional>
#include <string>

namespace tolvane {

// The text `tolvane --help` (or -h) and `tolvane --version` print
// instead of opening the window; nothing for any other command line.
// Looked at before the window system is, so it works without a display.
std::optional<std::string> InformationRequested(int argc, const char* const argv[]);

}  // namespace tolvane
