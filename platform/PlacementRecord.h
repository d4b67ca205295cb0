#pragma once

#include "platform/FilePlacement.h"

#include <cstddef>
#include <string>

namespace tolvane {

// A record beside a group of files that replaces what their paths held,
// written before the first of them is placed and removed once the group is
// whole (or put back): a run killed between two placements leaves it, and
// the next run into the folder puts the group back as it was (see
// RecoverLeftovers). Only the files of the group are named in it, by their
// names in the folder and what each name held before and will hold after.
class PlacementRecord {
public:
    PlacementRecord() = default;
    ~PlacementRecord() { Remove(); }
    PlacementRecord(const PlacementRecord&) = delete;
    PlacementRecord& operator=(const PlacementRecord&) = delete;

    // Writes the record of the prepared files (not yet placed); false when it
    // cannot be written, and the group is then not placed.
    bool Write(const GroupFile* files, std::size_t count);
    // The group is whole, or was put back: the record goes.
    void Remove();

private:
    std::string m_strPath;
};

// For the first run into `folder` while no other run lives there (see
// FolderRunLock): puts back each group a killed run left half placed (the
// old file kept under a temporary name goes back under its own, a file that
// was new is removed), then removes Tolvane's own temporary files and
// records (".tolvane-*.tmp", ".tolvane-*.pair"), files and symlinks only.
// Nothing else in the folder is touched. Does nothing on Windows.
void RecoverLeftovers(const std::string& folder);

}  // namespace tolvane
