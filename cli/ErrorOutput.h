#pragma once

#include <string>

namespace tolvane::cli {

// "tolvane-gen: <message>" and a line end.
std::string ErrorLine(const std::string& message);
// That line on stderr.
void PrintError(const std::string& message);

}  // namespace tolvane::cli
