#include "platform/ThreadWaits.h"

#include <gtest/gtest.h>

#if defined(__linux__)
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <fstream>
#include <string>
#include <thread>

#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tolvane::test {
namespace {

// Whether the thread is blocked in poll now, as the system tells it.
bool BlockedInPoll(ThreadTag thread)
{
    std::ifstream file("/proc/self/task/" + std::to_string(thread) + "/syscall");
    long number = -1;
    if (!(file >> number))
        return false;
#ifdef SYS_poll
    if (number == SYS_poll)
        return true;
#endif
    return number == SYS_ppoll;
}

// What a thread blocked in poll for `events` on a pipe is seen waiting for,
// asked once it is in the poll (a generous limit, never a short clock).
ThreadWait SeenWaitingIn(short events)
{
    int ends[2];
    if (::pipe2(ends, O_NONBLOCK) != 0)
        return ThreadWait::Other;
    if (events & POLLOUT) {
        // A full pipe: the wait to write lasts.
        char block[4096] = {};
        while (::write(ends[1], block, sizeof block) > 0) {
        }
    }
    std::atomic<ThreadTag> tag{0};
    std::thread waiter([&] {
        tag = CurrentThreadTag();
        pollfd wait = {(events & POLLOUT) ? ends[1] : ends[0], events, 0};
        ::poll(&wait, 1, 60000);
    });
    while (tag == 0)
        std::this_thread::yield();
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!BlockedInPoll(tag) && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const ThreadWait seen = WhatThreadWaitsFor(tag);
    // Ends the poll either way: data to read, or room to write.
    if (events & POLLOUT) {
        char drain[65536];
        while (::read(ends[0], drain, sizeof drain) > 0) {
        }
    } else {
        const char byte = 0;
        (void)::write(ends[1], &byte, 1);
    }
    waiter.join();
    ::close(ends[0]);
    ::close(ends[1]);
    return seen;
}

TEST(ThreadWaits, APollForAnswersIsAWaitToReadAndAPollToSendIsNot)
{
    EXPECT_EQ(SeenWaitingIn(POLLIN), ThreadWait::ToRead);
    EXPECT_EQ(SeenWaitingIn(POLLOUT), ThreadWait::Other);
}

// Where the system refuses the process its own memory, what the poll waits
// for cannot be told: Unknown, so that the cancel falls back to its settle
// time instead of waiting for a look that never comes.
TEST(ThreadWaits, APollSetThatCannotBeReadIsUnknownNotAWaitToWrite)
{
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        sock_filter filter[] = {
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_process_vm_readv, 0, 1),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EPERM & SECCOMP_RET_DATA)),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        };
        sock_fprog program = {static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
        if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
            ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
            ::_exit(2);
        ::_exit(SeenWaitingIn(POLLIN) == ThreadWait::Unknown ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "2: no seccomp filter could be set; 1: not Unknown";
}

}  // namespace
}  // namespace tolvane::test
#endif
