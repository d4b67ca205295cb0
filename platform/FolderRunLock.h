#pragma once

#include <string>

namespace tolvane::platform {

// Held by a run for as long as it may write into a folder, shared with the
// other runs that do: the lock on the folder itself, so nothing is added to
// it. The first run that finds no other living there puts back what killed
// runs left (RecoverLeftovers) before it writes; a run that finds one alive
// leaves its files alone. Where the folder cannot be locked (Windows, a file
// system without locks) nothing is recovered.
class FolderRunLock {
public:
    explicit FolderRunLock(const std::string& folder);
    ~FolderRunLock();
    FolderRunLock(const FolderRunLock&) = delete;
    FolderRunLock& operator=(const FolderRunLock&) = delete;

private:
    int m_fd = -1;
};

}  // namespace tolvane::platform
