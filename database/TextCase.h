#pragma once

#include <string>
#include <string_view>

namespace tolvane {

// Names of keys, drivers, data sources and fields compare without regard
// to case; only ASCII letters fold, as the driver manager folds them.
std::string LowerAscii(std::string_view text);
bool EqualNoCase(std::string_view a, std::string_view b);

}  // namespace tolvane
