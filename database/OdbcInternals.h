#pragma once

// The inside of the ODBC connection (OdbcSession.h), shared by the files that
// make it up: diagnostics, field reading, the registry of running commands,
// the canceller, logins on threads. Nothing outside database/ includes it.

#include "database/AdoStatus.h"
#include "database/OdbcApi.h"
#include "database/OdbcError.h"
#include "database/OdbcSession.h"
#include "platform/ThreadWaits.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>

namespace tolvane {

namespace odbc {

// The driver's diagnostic of a handle, its first records joined.
DriverDiagnostic ReadDiagnostic(SQLSMALLINT handleType, SQLHANDLE handle);
// Raises OdbcError with the handle's diagnostic.
[[noreturn]] void Fail(const char* call, SQLSMALLINT handleType, SQLHANDLE handle);
void Check(SQLRETURN rc, const char* call, SQLSMALLINT handleType, SQLHANDLE handle);
[[noreturn]] void Refuse(HRESULT status, const char* sqlState, const char* message);
// The program is stopping (CancelAllCommands).
[[noreturn]] void RefuseCancelled();
// The user cancelled what this one connection does.
[[noreturn]] void RefuseConnectionCancelled();
SQLSMALLINT ShortLength(const WideText& text);
SQLPOINTER Number(int value);

// A field of the current row, read as its SQL type says (FieldReading.cpp).
FieldValue ReadField(SQLHSTMT statement, SQLUSMALLINT column, int sqlType);

// Every connection of the program, for CancelAllCommands, and how many of
// their commands wait for the server.
struct CommandsInFlight {
    std::mutex mutex;
    std::set<Connection::Impl*> connections;
    bool cancelled = false;
    std::condition_variable loginEnded;  // or all were cancelled
    int running = 0;
    std::condition_variable commandEnded;
};

// Never destroyed: a stop may come while the program's statics go.
CommandsInFlight& InFlight();
// A call on a statement that the server answers is refused once the program stops.
void RefuseWhenStopping();

// Logins a stop gave up on that still run on their threads.
std::atomic<int>& AbandonedLogins();

// A copy of a password for a login's thread, wiped when it goes.
struct SecretCopy {
    std::string text;
    ~SecretCopy() { std::fill(text.begin(), text.end(), '\0'); }
};

// An ODBC handle of one type, freed when its owner goes or takes another.
template <SQLSMALLINT Type>
class Handle {
public:
    Handle() = default;
    ~Handle() { Reset(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    operator SQLHANDLE() const { return m_handle; }
    void Reset(SQLHANDLE handle = SQL_NULL_HANDLE)
    {
        if (m_handle != SQL_NULL_HANDLE)
            SQLFreeHandle(Type, m_handle);
        m_handle = handle;
    }
    // For another owner (a login's thread, which frees it): no longer freed here.
    SQLHANDLE Release()
    {
        const SQLHANDLE handle = m_handle;
        m_handle = SQL_NULL_HANDLE;
        return handle;
    }

private:
    SQLHANDLE m_handle = SQL_NULL_HANDLE;
};

}  // namespace odbc

struct Connection::Impl {
    // Freed in this order (the connection, then its environment) when the Impl goes.
    odbc::Handle<SQL_HANDLE_ENV> environment;
    odbc::Handle<SQL_HANDLE_DBC> connection;
    bool connected = false;
    bool inTransaction = false;
    std::set<Statement::Impl*> statements;
    // Cancel comes from another thread: it may see the statements only
    // under this lock, and a handle is freed only under it.
    std::mutex statementsLock;
    std::atomic<bool> cancelled{false};
    // The commands waiting for the server, on which thread and since when,
    // and those the driver was told to cancel (under statementsLock).
    struct Running {
        ThreadTag thread = 0;
        std::chrono::steady_clock::time_point since;
        int readingLooks = 0;  // checks in a row that saw it waiting only to read
    };
    std::map<Statement::Impl*, Running> running;
    std::set<Statement::Impl*> cancelSent;
    // Sends the cancels while the connection is cancelled and commands run;
    // started by the user's cancel and by a stop alike (under cancellerLock).
    std::mutex cancellerLock;
    std::thread canceller;
    bool cancellerActive = false;
    void RequestCancel();
    void SendCancels();
    bool ReadyForCancel(Running& command, std::chrono::steady_clock::time_point now);
    void JoinCanceller();

    Impl();
    ~Impl();
    void AllocateConnection();
    // A connection handle of its own for each attempt, so that no attribute
    // of an earlier attempt (a catalog, a timeout) carries over.
    void RenewConnection();
    void FreeStatements();
    void ApplyTimeouts(const ConnectTimeouts& timeouts);
    // One connection attempt, on a thread of its own (ThreadedLogin.cpp): a
    // failed one leaves a fresh handle behind.
    void Attempt(const ConnectTimeouts& timeouts, std::function<void(SQLHDBC)> connect);
    void RequireConnected() const;
    void RequireClosed() const;
};

struct Statement::Impl {
    Connection::Impl* owner = nullptr;
    odbc::Handle<SQL_HANDLE_STMT> statement;

    ~Impl()
    {
        if (!owner) {
            Free();
            return;
        }
        std::lock_guard<std::mutex> lock(owner->statementsLock);
        Free();
        owner->statements.erase(this);
    }
    void Free() { statement.Reset(); }
    SQLHSTMT Handle() const
    {
        if (statement == SQL_NULL_HSTMT)
            odbc::Refuse(kAdErrObjectClosed, "08003", "The connection of the statement is closed.");
        return statement;
    }
    // A cancelled connection runs no further command, so a reader of
    // several commands stops at the next one.
    SQLHSTMT HandleToRun() const
    {
        if (owner && owner->cancelled)
            odbc::RefuseConnectionCancelled();
        return Handle();
    }
};

// One call of a statement that waits for the server, for the cancel
// (RunningCommands.cpp).
class RunningCommand {
public:
    explicit RunningCommand(Statement::Impl& statement);
    ~RunningCommand();
    RunningCommand(const RunningCommand&) = delete;
    RunningCommand& operator=(const RunningCommand&) = delete;

private:
    Statement::Impl& m_statement;
};

}  // namespace tolvane
