#pragma once

#include <string>

namespace tolvane::cli {

// "tolvane-gen: <message>" on stderr.
void PrintError(const std::string& message);

}  // namespace tolvane::cli
