#include "platform/ThreadWaits.h"

#if defined(__linux__)
#include <cerrno>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <poll.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>
#endif

namespace tolvane {

#if defined(__linux__)

ThreadTag CurrentThreadTag() { return static_cast<ThreadTag>(::syscall(SYS_gettid)); }

namespace {

// The line /proc gives for a thread's system call: its number and
// arguments, or "running"; empty when it cannot be read.
std::string SystemCallLine(ThreadTag thread)
{
    std::ifstream file("/proc/self/task/" + std::to_string(thread) + "/syscall");
    std::string line;
    std::getline(file, line);
    return line;
}

enum class PollSetRead { Read, Gone, Refused };

// The descriptors a poll waits on, read from this process's own memory
// without trusting the address (the call may have returned meanwhile):
// Gone when the set is not there (or not a poll set of this kind), Refused
// when the system will not let the process read its own memory (a seccomp
// filter), so nothing can be told.
PollSetRead ReadPollSet(unsigned long address, unsigned long count, std::vector<pollfd>& set)
{
    if (count == 0 || count > 64)
        return PollSetRead::Gone;
    set.resize(count);
    iovec local{set.data(), count * sizeof(pollfd)};
    iovec remote{reinterpret_cast<void*>(address), count * sizeof(pollfd)};
    errno = 0;
    const ssize_t got = ::process_vm_readv(::getpid(), &local, 1, &remote, 1, 0);
    if (got == static_cast<ssize_t>(count * sizeof(pollfd)))
        return PollSetRead::Read;
    return got < 0 && errno != EFAULT ? PollSetRead::Refused : PollSetRead::Gone;
}

ThreadWait FromSystemCall(const std::string& line)
{
    std::istringstream fields(line);
    long number = -1;
    if (!(fields >> number))
        return ThreadWait::Other;  // "running"
    std::vector<unsigned long> arguments;
    std::string argument;
    while (arguments.size() < 6 && fields >> argument)
        arguments.push_back(std::stoul(argument, nullptr, 16));
    if (arguments.size() < 6)
        return ThreadWait::Other;
    switch (number) {
#ifdef SYS_read
    case SYS_read:
#endif
    case SYS_recvfrom:
    case SYS_recvmsg: return ThreadWait::ToRead;
#ifdef SYS_poll
    case SYS_poll:
#endif
    case SYS_ppoll: {
        std::vector<pollfd> set;
        switch (ReadPollSet(arguments[0], arguments[1], set)) {
        case PollSetRead::Read: break;
        case PollSetRead::Gone: return ThreadWait::Other;
        case PollSetRead::Refused: return ThreadWait::Unknown;
        }
        for (const pollfd& entry : set)
            if (entry.fd >= 0 && (entry.events & (POLLOUT | POLLWRNORM | POLLWRBAND)))
                return ThreadWait::Other;
        return ThreadWait::ToRead;
    }
    default: return ThreadWait::Other;
    }
}

}  // namespace

ThreadWait WhatThreadWaitsFor(ThreadTag thread)
{
    const std::string before = SystemCallLine(thread);
    if (before.empty())
        return ThreadWait::Unknown;
    const ThreadWait wait = FromSystemCall(before);
    // The same call, the same arguments and stack before and after: the poll
    // set read belongs to the wait seen.
    if (wait == ThreadWait::ToRead && SystemCallLine(thread) != before)
        return ThreadWait::Other;
    return wait;
}

#else

ThreadTag CurrentThreadTag() { return 0; }

ThreadWait WhatThreadWaitsFor(ThreadTag) { return ThreadWait::Unknown; }

#endif

}  // namespace tolvane
