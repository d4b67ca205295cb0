#pragma once

#include <string>

namespace tolvane {

// The text without the blanks, tabs and line ends at its end.
std::string WithoutTrailingWhitespace(std::string text);

}  // namespace tolvane
