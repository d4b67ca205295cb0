#include "database/OdbcInternals.h"

#include <system_error>

namespace tolvane {

// Where the system cannot tell what a thread waits for: a command is
// cancelled only once it has run this long, as its request is most likely out.
constexpr auto kCancelSettle = std::chrono::milliseconds(50);

// The driver's cancel must never meet a request still being written: it
// would write its attention into the middle of the request (or, before the
// request starts, do nothing). The cancel goes once the command's thread is
// seen waiting only to read, that is for the answer.
// A wait for the answer lasts, while the driver may wait to read for a
// moment as it still sends (seen under load): the wait is seen on a few
// checks in a row.
constexpr int kReadingLooks = 3;

bool Connection::Impl::ReadyForCancel(Running& command, std::chrono::steady_clock::time_point now)
{
    switch (WhatThreadWaitsFor(command.thread)) {
    case ThreadWait::ToRead: return ++command.readingLooks >= kReadingLooks;
    case ThreadWait::Other: command.readingLooks = 0; return false;
    case ThreadWait::Unknown: break;
    }
    return now - command.since >= kCancelSettle;
}

void Connection::Impl::SendCancels()
{
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(statementsLock);
            if (!cancelled || running.empty()) {
                std::lock_guard<std::mutex> active(cancellerLock);
                cancellerActive = false;
                return;
            }
            const auto now = std::chrono::steady_clock::now();
            for (auto& [statement, command] : running) {
                if (cancelSent.count(statement) || statement->statement == SQL_NULL_HSTMT ||
                    !ReadyForCancel(command, now))
                    continue;
                // The driver tells the server to stop the batch (an attention);
                // the waiting call then returns HY008.
                SQLCancel(statement->statement);
                cancelSent.insert(statement);
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void Connection::Impl::RequestCancel()
{
    std::lock_guard<std::mutex> lock(cancellerLock);
    if (cancellerActive)
        return;
    if (canceller.joinable())
        canceller.join();
    cancellerActive = true;
    try {
        canceller = std::thread([this] { SendCancels(); });
    } catch (const std::system_error&) {
        cancellerActive = false;  // no thread: the commands run to their end
    }
}

void Connection::Impl::JoinCanceller()
{
    std::unique_lock<std::mutex> lock(cancellerLock);
    std::thread ending = std::move(canceller);
    lock.unlock();
    if (ending.joinable())
        ending.join();
}

}  // namespace tolvane
