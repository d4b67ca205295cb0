#pragma once

#include <string>
#include <string_view>

namespace tolvane::cli {

// A unified diff from `before` (the file in the folder) to `after` (what
// would be written), both named `name` as `git apply -p0` and `patch -p0`
// take it in that folder; without `existed` the file is created from
// /dev/null. Lines keep their carriage returns; a last line without its line
// feed is marked as diff marks it. Empty when the two are the same.
std::string UnifiedDiff(std::string_view before, std::string_view after, const std::string& name,
                        bool existed = true);

}  // namespace tolvane::cli
