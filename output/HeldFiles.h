#pragma once

#include "platform/FilePlacement.h"

#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace tolvane {

// Files written whole under temporary names beside their paths, then put in
// place together, all or none (PlaceTogether); one not placed is discarded.
class HeldFiles {
public:
    // False when the temporary file cannot be made or written; Error says why.
    bool Add(const std::string& path, std::string_view bytes, Placement placement);
    std::error_code Error() const { return m_error; }
    // Places every file added, while `lock` holds the folder.
    GroupOutcome Place(platform::FolderLock& lock);

private:
    std::vector<std::unique_ptr<PendingFile>> m_files;
    std::vector<Placement> m_placements;
    std::error_code m_error;
};

}  // namespace tolvane
