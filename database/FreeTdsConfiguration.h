#pragma once

#include <optional>
#include <string>

namespace tolvane {

// Makes the freetds.conf section of the given lines the one FreeTDS finds
// under kFreeTdsSectionName: a private file (a folder of its own, readable by
// the user only, removed at the end) that FREETDSCONF names from the first
// call on, after the sections FreeTDS would otherwise have read. The lines
// hold no password. The reason when it cannot be written.
std::optional<std::string> UseFreeTdsSection(const std::string& lines);

}  // namespace tolvane
