#include "cli/ErrorOutput.h"

#include <cstdio>

namespace tolvane::cli {

void PrintError(const std::string& message) { std::fprintf(stderr, "tolvane-gen: %s\n", message.c_str()); }

}  // namespace tolvane::cli
