#include "cli/ErrorOutput.h"

#include <cstdio>

namespace tolvane::cli {

std::string ErrorLine(const std::string& message) { return "tolvane-gen: " + message + "\n"; }

void PrintError(const std::string& message) { std::fputs(ErrorLine(message).c_str(), stderr); }

}  // namespace tolvane::cli
