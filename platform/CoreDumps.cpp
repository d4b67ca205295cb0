#include "platform/CoreDumps.h"

#ifndef _WIN32
#include <sys/resource.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif
#endif

namespace tolvane {

void KeepPasswordsOutOfCoreFiles()
{
#ifndef _WIN32
    // The limit alone does not stop a core handed to a program (core_pattern "|..."):
    // a process that is not dumpable writes none at all.
    const rlimit none = {0, 0};
    ::setrlimit(RLIMIT_CORE, &none);
#ifdef __linux__
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
#endif
#endif
}

}  // namespace tolvane
