#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tolvane {

// The program's arguments as UTF-8. Windows hands main() the ANSI code page's
// reading of them; there the program starts at wmain and passes the wide ones.
#ifdef _WIN32
std::vector<std::string> Utf8Arguments(int argc, wchar_t** argv);
#else
std::vector<std::string> Utf8Arguments(int argc, char** argv);
#endif

// An environment variable's value as UTF-8; nothing when it is not set.
std::optional<std::string> Utf8Environment(const std::string& name);

}  // namespace tolvane
