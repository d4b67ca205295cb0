#include "database/OdbcInternals.h"

#include <exception>
#include <memory>
#include <system_error>

namespace tolvane {

namespace odbc {

std::atomic<int>& AbandonedLogins()
{
    static std::atomic<int> count{0};
    return count;
}

}  // namespace odbc

using namespace odbc;

namespace {

// A login runs on a thread of its own, as the driver cannot cancel one: a
// stop leaves it to that thread, which frees its handles when it ends.
struct PendingLogin {
    bool done = false;
    bool abandoned = false;
    std::exception_ptr failure;
    SQLHENV environment = SQL_NULL_HENV;  // once abandoned
};

}  // namespace

void Connection::Impl::Attempt(const ConnectTimeouts& timeouts, std::function<void(SQLHDBC)> connect)
{
    RequireClosed();
    CommandsInFlight& commands = InFlight();
    {
        std::lock_guard lock(commands.mutex);
        if (commands.cancelled)
            RefuseCancelled();
    }
    if (cancelled)
        RefuseConnectionCancelled();
    ApplyTimeouts(timeouts);
    auto login = std::make_shared<PendingLogin>();
    auto run = [login, handle = static_cast<SQLHDBC>(connection), connect = std::move(connect)] {
        std::exception_ptr failure;
        try {
            connect(handle);
        } catch (...) {
            failure = std::current_exception();
        }
        CommandsInFlight& all = InFlight();
        std::unique_lock lock(all.mutex);
        login->done = true;
        login->failure = failure;
        if (login->abandoned) {
            lock.unlock();
            if (!failure)
                SQLDisconnect(handle);
            SQLFreeHandle(SQL_HANDLE_DBC, handle);
            SQLFreeHandle(SQL_HANDLE_ENV, login->environment);
            --AbandonedLogins();
            return;
        }
        all.loginEnded.notify_all();
    };
    std::thread worker;
    try {
        worker = std::thread(run);
    } catch (const std::system_error&) {
        run();
    }
    if (worker.joinable()) {
        std::unique_lock lock(commands.mutex);
        commands.loginEnded.wait(
            lock, [&] { return login->done || commands.cancelled || cancelled; });
        if (!login->done) {
            login->abandoned = true;
            ++AbandonedLogins();
            // The login's thread frees both handles when it ends.
            login->environment = environment.Release();
            connection.Release();
            const bool stopping = commands.cancelled;
            lock.unlock();
            worker.detach();
            if (stopping)
                RefuseCancelled();
            RefuseConnectionCancelled();
        }
        lock.unlock();
        worker.join();
    }
    if (login->failure) {
        RenewConnection();
        std::rethrow_exception(login->failure);
    }
    connected = true;
}

}  // namespace tolvane
