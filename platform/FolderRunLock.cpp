#include "platform/FolderRunLock.h"

#include "platform/PlacementRecord.h"
#include "platform/StopRequests.h"

#ifndef _WIN32
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace tolvane::platform {

#ifdef _WIN32

FolderRunLock::FolderRunLock(const std::string&) {}
FolderRunLock::~FolderRunLock() = default;

#else

FolderRunLock::FolderRunLock(const std::string& folder)
{
    m_fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_fd < 0)
        return;
    if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0) {
        // No other run lives here: what a run left can only be a dead run's.
        RecoverLeftovers(folder);
        ::flock(m_fd, LOCK_SH);
        return;
    }
    // Another run lives here, or is recovering for a moment: taken shared once it is done.
    const StopInterruptsThisThread interrupts;
    ::flock(m_fd, LOCK_SH);
}

FolderRunLock::~FolderRunLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

#endif

}  // namespace tolvane::platform
