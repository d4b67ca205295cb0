#include "database/OdbcSession.h"

#include "database/AdoStatus.h"
#include "database/CommandCancel.h"
#include "database/OdbcApi.h"
#include "database/OdbcError.h"
#include "platform/ThreadWaits.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstdio>
#include <climits>
#include <condition_variable>
#include <exception>
#include <chrono>
#include <iterator>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

namespace tolvane {
namespace {

DriverDiagnostic ReadDiagnostic(SQLSMALLINT handleType, SQLHANDLE handle)
{
    DriverDiagnostic diagnostic;
    if (handle == SQL_NULL_HANDLE)
        return diagnostic;
    // The first record says what went wrong; the others often say why.
    for (SQLSMALLINT record = 1; record <= 8; ++record) {
        SQLWCHAR state[SQL_SQLSTATE_SIZE + 1] = {};
        SQLINTEGER native = 0;
        std::vector<SQLWCHAR> text(512);
        SQLSMALLINT length = 0;
        SQLRETURN rc = SQLGetDiagRecW(handleType, handle, record, state, &native, text.data(),
                                      static_cast<SQLSMALLINT>(text.size()), &length);
        if (rc == SQL_SUCCESS_WITH_INFO && length >= static_cast<SQLSMALLINT>(text.size())) {
            text.assign(static_cast<std::size_t>(length) + 1, 0);
            rc = SQLGetDiagRecW(handleType, handle, record, state, &native, text.data(),
                                static_cast<SQLSMALLINT>(text.size()), &length);
        }
        if (!SQL_SUCCEEDED(rc))
            break;
        const std::size_t units = std::min<std::size_t>(
            static_cast<std::size_t>(length < 0 ? 0 : length), text.size() - 1);
        if (record == 1) {
            diagnostic.sqlState = FromWide(state, SQL_SQLSTATE_SIZE);
            diagnostic.nativeError = native;
        } else {
            diagnostic.message += "; ";
        }
        diagnostic.message += FromWide(text.data(), units);
    }
    return diagnostic;
}

[[noreturn]] void Fail(const char* call, SQLSMALLINT handleType, SQLHANDLE handle)
{
    DriverDiagnostic diagnostic = ReadDiagnostic(handleType, handle);
    if (diagnostic.Empty())
        diagnostic = {"HY000", 0, std::string(call) + " failed without a diagnostic"};
    throw OdbcError(kE_FAIL, std::move(diagnostic));
}

void Check(SQLRETURN rc, const char* call, SQLSMALLINT handleType, SQLHANDLE handle)
{
    if (!SQL_SUCCEEDED(rc))
        Fail(call, handleType, handle);
}

[[noreturn]] void Refuse(HRESULT status, const char* sqlState, const char* message)
{
    throw OdbcError(status, {sqlState, 0, message});
}

SQLSMALLINT ShortLength(const WideText& text)
{
    if (text.Length() > static_cast<std::size_t>(SHRT_MAX))
        Refuse(kE_INVALIDARG, "HY090", "A name or password is too long for the driver.");
    return static_cast<SQLSMALLINT>(text.Length());
}

// Wide text that holds a password: wiped when it goes.
struct SecretWideText {
    WideText text;
    explicit SecretWideText(const std::string& utf8) : text(utf8) {}
    ~SecretWideText() { std::fill(text.units.begin(), text.units.end(), SQLWCHAR{0}); }
    SecretWideText(const SecretWideText&) = delete;
    SecretWideText& operator=(const SecretWideText&) = delete;
};

SQLPOINTER Number(int value)
{
    return reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(value < 0 ? 0 : value));
}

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

// A login runs on a thread of its own, as the driver cannot cancel one: a
// stop leaves it to that thread, which frees its handles when it ends.
std::atomic<int> g_abandonedLogins{0};

struct PendingLogin {
    bool done = false;
    bool abandoned = false;
    std::exception_ptr failure;
    SQLHENV environment = SQL_NULL_HENV;  // once abandoned
};

// A copy of a password for a login's thread, wiped when it goes.
struct SecretCopy {
    std::string text;
    ~SecretCopy() { std::fill(text.begin(), text.end(), '\0'); }
};

// Never destroyed: a stop may come while the program's statics go.
CommandsInFlight& InFlight()
{
    static CommandsInFlight* const commands = new CommandsInFlight;
    return *commands;
}

void RefuseCancelled()
{
    Refuse(kE_FAIL, "HY008", "Operation canceled: the program is stopping.");
}

// The user cancelled what this one connection does.
[[noreturn]] void RefuseConnectionCancelled()
{
    Refuse(kE_FAIL, "HY008", "Operation canceled");
}

// A call on a statement that the server answers is refused once the program stops.
void RefuseWhenStopping()
{
    CommandsInFlight& commands = InFlight();
    std::lock_guard lock(commands.mutex);
    if (commands.cancelled)
        RefuseCancelled();
}

enum class ReadAs { Integer, Real, Binary, Text };

ReadAs ReadAsFor(int sqlType)
{
    switch (sqlType) {
    case SQL_BIT:
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_BIGINT: return ReadAs::Integer;
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE: return ReadAs::Real;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY: return ReadAs::Binary;
    default: return ReadAs::Text;  // decimals, dates, GUIDs and text: the driver's own text
    }
}

// A binary value of any length, in pieces; false for NULL.
bool ReadBytes(SQLHSTMT statement, SQLUSMALLINT column, std::string& value)
{
    char buffer[8192];
    value.clear();
    for (;;) {
        SQLLEN indicator = 0;
        const SQLRETURN rc =
            SQLGetData(statement, column, SQL_C_BINARY, buffer, sizeof buffer, &indicator);
        if (rc == SQL_NO_DATA)
            return true;
        Check(rc, "SQLGetData", SQL_HANDLE_STMT, statement);
        if (indicator == SQL_NULL_DATA)
            return false;
        if (indicator == SQL_NO_TOTAL || indicator > static_cast<SQLLEN>(sizeof buffer)) {
            value.append(buffer, sizeof buffer);
            continue;
        }
        value.append(buffer, static_cast<std::size_t>(indicator));
        return true;
    }
}

// A text value of any length as UTF-8, read as wide text in pieces so that
// no client character set of the driver's comes between; false for NULL.
bool ReadText(SQLHSTMT statement, SQLUSMALLINT column, std::string& value)
{
    SQLWCHAR buffer[4096];
    constexpr SQLLEN room = static_cast<SQLLEN>(std::size(buffer)) - 1;  // and the zero
    std::vector<SQLWCHAR> pieces;  // only for a value longer than one piece
    for (;;) {
        SQLLEN indicator = 0;
        const SQLRETURN rc =
            SQLGetData(statement, column, SQL_C_WCHAR, buffer, sizeof buffer, &indicator);
        if (rc == SQL_NO_DATA)
            break;
        Check(rc, "SQLGetData", SQL_HANDLE_STMT, statement);
        if (indicator == SQL_NULL_DATA)
            return false;
        const bool last = indicator != SQL_NO_TOTAL &&
                          indicator / static_cast<SQLLEN>(sizeof(SQLWCHAR)) <= room;
        const SQLLEN length = last ? indicator / static_cast<SQLLEN>(sizeof(SQLWCHAR)) : room;
        if (last && pieces.empty()) {
            value = Utf16ToUtf8(buffer, static_cast<std::size_t>(length));
            return true;
        }
        // Joined before converting: a surrogate pair may straddle two pieces.
        pieces.insert(pieces.end(), buffer, buffer + length);
        if (last)
            break;
    }
    value = Utf16ToUtf8(pieces.data(), pieces.size());
    return true;
}

FieldValue ReadField(SQLHSTMT statement, SQLUSMALLINT column, int sqlType)
{
    FieldValue field;
    SQLLEN indicator = 0;
    switch (ReadAsFor(sqlType)) {
    case ReadAs::Integer: {
        SQLBIGINT number = 0;
        Check(SQLGetData(statement, column, SQL_C_SBIGINT, &number, sizeof number, &indicator),
              "SQLGetData", SQL_HANDLE_STMT, statement);
        field.kind =
            indicator == SQL_NULL_DATA ? FieldValue::Kind::Null : FieldValue::Kind::Integer;
        field.integer = number;
        break;
    }
    case ReadAs::Real: {
        double number = 0;
        Check(SQLGetData(statement, column, SQL_C_DOUBLE, &number, sizeof number, &indicator),
              "SQLGetData", SQL_HANDLE_STMT, statement);
        field.kind = indicator == SQL_NULL_DATA ? FieldValue::Kind::Null : FieldValue::Kind::Real;
        field.real = number;
        break;
    }
    case ReadAs::Binary:
        field.kind = ReadBytes(statement, column, field.text) ? FieldValue::Kind::Binary
                                                              : FieldValue::Kind::Null;
        break;
    case ReadAs::Text:
        field.kind = ReadText(statement, column, field.text) ? FieldValue::Kind::Text
                                                             : FieldValue::Kind::Null;
        break;
    }
    if (field.kind == FieldValue::Kind::Null) {
        field.integer = 0;
        field.real = 0;
    }
    return field;
}

}  // namespace

struct Connection::Impl {
    SQLHENV environment = SQL_NULL_HENV;
    SQLHDBC connection = SQL_NULL_HDBC;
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
    // One connection attempt: a failed one leaves a fresh handle behind.
    template <class Connect>
    void Attempt(const ConnectTimeouts& timeouts, Connect&& connect);
    void RequireConnected() const;
    void RequireClosed() const;
};

struct Statement::Impl {
    Connection::Impl* owner = nullptr;
    SQLHSTMT statement = SQL_NULL_HSTMT;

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
    void Free()
    {
        if (statement != SQL_NULL_HSTMT)
            SQLFreeHandle(SQL_HANDLE_STMT, statement);
        statement = SQL_NULL_HSTMT;
    }
    SQLHSTMT Handle() const
    {
        if (statement == SQL_NULL_HSTMT)
            Refuse(kAdErrObjectClosed, "08003", "The connection of the statement is closed.");
        return statement;
    }
    // A cancelled connection runs no further command, so a reader of
    // several commands stops at the next one.
    SQLHSTMT HandleToRun() const
    {
        if (owner && owner->cancelled)
            RefuseConnectionCancelled();
        return Handle();
    }
};

// One call of a statement that waits for the server, for the cancel.
class RunningCommand {
public:
    explicit RunningCommand(Statement::Impl& statement) : m_statement(statement)
    {
        Connection::Impl* owner = statement.owner;
        if (!owner)
            return;
        {
            std::lock_guard<std::mutex> lock(owner->statementsLock);
            // Checked again under the lock: a cancel is either seen here or sees this.
            if (owner->cancelled)
                RefuseConnectionCancelled();
            owner->running[&statement] = {CurrentThreadTag(), std::chrono::steady_clock::now()};
        }
        CommandsInFlight& commands = InFlight();
        std::lock_guard lock(commands.mutex);
        ++commands.running;
    }
    ~RunningCommand()
    {
        Connection::Impl* owner = m_statement.owner;
        if (!owner)
            return;
        {
            std::lock_guard<std::mutex> lock(owner->statementsLock);
            owner->running.erase(&m_statement);
            owner->cancelSent.erase(&m_statement);
        }
        CommandsInFlight& commands = InFlight();
        std::lock_guard lock(commands.mutex);
        --commands.running;
        commands.commandEnded.notify_all();
    }
    RunningCommand(const RunningCommand&) = delete;
    RunningCommand& operator=(const RunningCommand&) = delete;

private:
    Statement::Impl& m_statement;
};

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

Connection::Impl::Impl()
{
    CommandsInFlight& commands = InFlight();
    std::lock_guard lock(commands.mutex);
    commands.connections.insert(this);
}

Connection::Impl::~Impl()
{
    {
        CommandsInFlight& commands = InFlight();
        std::lock_guard lock(commands.mutex);
        commands.connections.erase(this);
    }
    JoinCanceller();
    if (connected) {
        if (inTransaction)
            SQLEndTran(SQL_HANDLE_DBC, connection, SQL_ROLLBACK);
        FreeStatements();
        SQLDisconnect(connection);
    } else {
        FreeStatements();
    }
    if (connection != SQL_NULL_HDBC)
        SQLFreeHandle(SQL_HANDLE_DBC, connection);
    if (environment != SQL_NULL_HENV)
        SQLFreeHandle(SQL_HANDLE_ENV, environment);
}

void Connection::Impl::AllocateConnection()
{
    SQLHDBC handle = SQL_NULL_HDBC;
    Check(SQLAllocHandle(SQL_HANDLE_DBC, environment, &handle), "SQLAllocHandle", SQL_HANDLE_ENV,
          environment);
    connection = handle;
}

void Connection::Impl::RenewConnection()
{
    if (connection != SQL_NULL_HDBC)
        SQLFreeHandle(SQL_HANDLE_DBC, connection);
    // Without a new handle the next attempt is refused (RequireClosed).
    connection = SQL_NULL_HDBC;
    SQLHDBC handle = SQL_NULL_HDBC;
    if (SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, environment, &handle)))
        connection = handle;
}

void Connection::Impl::FreeStatements()
{
    std::lock_guard<std::mutex> lock(statementsLock);
    for (Statement::Impl* statement : statements) {
        statement->Free();
        statement->owner = nullptr;
    }
    statements.clear();
}

void Connection::Impl::ApplyTimeouts(const ConnectTimeouts& timeouts)
{
    // Drivers that cannot time out say so here; the connection goes ahead.
    SQLSetConnectAttr(connection, SQL_ATTR_LOGIN_TIMEOUT, Number(timeouts.login), 0);
    SQLSetConnectAttr(connection, SQL_ATTR_CONNECTION_TIMEOUT, Number(timeouts.connection), 0);
}

template <class Connect>
void Connection::Impl::Attempt(const ConnectTimeouts& timeouts, Connect&& connect)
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
    auto run = [login, handle = connection, connect = std::forward<Connect>(connect)] {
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
            --g_abandonedLogins;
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
            ++g_abandonedLogins;
            login->environment = environment;
            environment = SQL_NULL_HENV;
            connection = SQL_NULL_HDBC;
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

void Connection::Impl::RequireConnected() const
{
    if (!connected)
        Refuse(kAdErrObjectClosed, "08003", "The connection is not open.");
}

void Connection::Impl::RequireClosed() const
{
    if (connected)
        Refuse(kAdErrObjectOpen, "08002", "The connection is already open.");
    if (connection == SQL_NULL_HDBC)
        Refuse(kE_POINTER, "HY000", "There is no connection handle.");
}

Connection::Connection() : m_impl(std::make_unique<Impl>())
{
    SQLHENV environment = SQL_NULL_HENV;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment)))
        Refuse(kE_OUTOFMEMORY, "HY001", "The driver manager could not allocate an environment.");
    m_impl->environment = environment;
    Check(SQLSetEnvAttr(m_impl->environment, SQL_ATTR_ODBC_VERSION,
                        reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0),
          "SQLSetEnvAttr", SQL_HANDLE_ENV, m_impl->environment);
    m_impl->AllocateConnection();
}

Connection::~Connection() = default;

bool Connection::Connected() const { return m_impl->connected; }

bool Connection::Dead() const
{
    if (!m_impl->connected)
        return false;
    SQLUINTEGER dead = SQL_CD_FALSE;
    const SQLRETURN rc = SQLGetConnectAttr(m_impl->connection, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr);
    return SQL_SUCCEEDED(rc) && dead == SQL_CD_TRUE;
}

void Connection::ConnectToDataSource(const std::string& dataSource, const std::string& database,
                                     const std::string& userId, const std::string& password,
                                     const ConnectTimeouts& timeouts)
{
    auto secret = std::make_shared<SecretCopy>();
    secret->text = password;
    m_impl->Attempt(timeouts, [dataSource, database, userId, secret](SQLHDBC connection) {
        if (!database.empty()) {
            WideText catalog(database);
            Check(SQLSetConnectAttrW(connection, SQL_ATTR_CURRENT_CATALOG, catalog.Data(),
                                     SQL_NTS),
                  "SQLSetConnectAttr", SQL_HANDLE_DBC, connection);
        }
        WideText name(dataSource);
        WideText user(userId);
        SecretWideText wide(secret->text);
        Check(SQLConnectW(connection, name.Data(), ShortLength(name), user.Data(),
                          ShortLength(user), wide.text.Data(), ShortLength(wide.text)),
              "SQLConnect", SQL_HANDLE_DBC, connection);
    });
}

void Connection::ConnectWithString(const std::string& connectionString,
                                   const ConnectTimeouts& timeouts, const std::string& database)
{
    auto secret = std::make_shared<SecretCopy>();
    secret->text = connectionString;
    m_impl->Attempt(timeouts, [secret, database](SQLHDBC connection) {
        if (!database.empty()) {
            WideText catalog(database);
            Check(SQLSetConnectAttrW(connection, SQL_ATTR_CURRENT_CATALOG, catalog.Data(),
                                     SQL_NTS),
                  "SQLSetConnectAttr", SQL_HANDLE_DBC, connection);
        }
        SecretWideText text(secret->text);
        // The completed string comes back with the password in it: not kept.
        SQLWCHAR completed[1024];
        SQLSMALLINT completedLength = 0;
        const SQLRETURN rc = SQLDriverConnectW(
            connection, nullptr, text.text.Data(), ShortLength(text.text), completed,
            static_cast<SQLSMALLINT>(std::size(completed)), &completedLength, SQL_DRIVER_NOPROMPT);
        std::fill(std::begin(completed), std::end(completed), SQLWCHAR{0});
        Check(rc, "SQLDriverConnect", SQL_HANDLE_DBC, connection);
    });
}

void Connection::Disconnect()
{
    m_impl->RequireConnected();
    if (m_impl->inTransaction)
        Refuse(kE_FAIL, "25000", "A transaction is still begun on the connection.");
    m_impl->FreeStatements();
    Check(SQLDisconnect(m_impl->connection), "SQLDisconnect", SQL_HANDLE_DBC, m_impl->connection);
    m_impl->connected = false;
    m_impl->RenewConnection();
}

void Connection::Cancel()
{
    {
        // Under the lock a login waits with, so that its wait sees the cancel.
        CommandsInFlight& commands = InFlight();
        std::lock_guard lock(commands.mutex);
        m_impl->cancelled = true;
        commands.loginEnded.notify_all();
    }
    m_impl->RequestCancel();
}

void Connection::ClearCancel()
{
    m_impl->cancelled = false;
    m_impl->JoinCanceller();
}

bool Connection::Cancelled() const { return m_impl->cancelled; }

bool Connection::InTransaction() const { return m_impl->inTransaction; }

void Connection::BeginTransaction()
{
    m_impl->RequireConnected();
    if (m_impl->inTransaction)
        Refuse(kXactTransactionExists, "25000", "A transaction is already begun.");
    Check(SQLSetConnectAttr(m_impl->connection, SQL_ATTR_AUTOCOMMIT,
                            reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0),
          "SQLSetConnectAttr", SQL_HANDLE_DBC, m_impl->connection);
    m_impl->inTransaction = true;
}

void Connection::EndTransaction(bool commit)
{
    m_impl->RequireConnected();
    if (!m_impl->inTransaction)
        Refuse(kXactNoTransaction, "25000", "No transaction is begun.");
    Check(SQLEndTran(SQL_HANDLE_DBC, m_impl->connection, commit ? SQL_COMMIT : SQL_ROLLBACK),
          "SQLEndTran", SQL_HANDLE_DBC, m_impl->connection);
    Check(SQLSetConnectAttr(m_impl->connection, SQL_ATTR_AUTOCOMMIT,
                            reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0),
          "SQLSetConnectAttr", SQL_HANDLE_DBC, m_impl->connection);
    m_impl->inTransaction = false;
}

std::unique_ptr<Statement> Connection::NewStatement(int queryTimeout)
{
    m_impl->RequireConnected();
    auto impl = std::make_unique<Statement::Impl>();
    SQLHSTMT handle = SQL_NULL_HSTMT;
    Check(SQLAllocHandle(SQL_HANDLE_STMT, m_impl->connection, &handle), "SQLAllocHandle",
          SQL_HANDLE_DBC, m_impl->connection);
    impl->statement = handle;
    // A server that never answers must not hold the program: a driver
    // without timeouts says so here and the statement goes ahead.
    SQLSetStmtAttr(impl->statement, SQL_ATTR_QUERY_TIMEOUT, Number(queryTimeout), 0);
    impl->owner = m_impl.get();
    std::lock_guard<std::mutex> lock(m_impl->statementsLock);
    m_impl->statements.insert(impl.get());
    return std::make_unique<Statement>(std::move(impl));
}

Statement::Statement(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

Statement::~Statement() = default;

bool Statement::Attached() const { return m_impl->statement != SQL_NULL_HSTMT; }

bool Statement::ExecuteToFirstResultSet(const std::string& commandText)
{
    const SQLHSTMT statement = m_impl->HandleToRun();
    RefuseWhenStopping();
    const RunningCommand running(*m_impl);
    WideText text(commandText);
    if (text.Length() > static_cast<std::size_t>(INT_MAX))
        Refuse(kE_INVALIDARG, "HY090", "The command text is too long.");
    const SQLRETURN rc =
        SQLExecDirectW(statement, text.Data(), static_cast<SQLINTEGER>(text.Length()));
    // SQL_NO_DATA: a searched change that touched no row.
    if (rc != SQL_NO_DATA)
        Check(rc, "SQLExecDirect", SQL_HANDLE_STMT, statement);
    for (;;) {
        SQLSMALLINT columns = 0;
        Check(SQLNumResultCols(statement, &columns), "SQLNumResultCols", SQL_HANDLE_STMT,
              statement);
        if (columns > 0)
            return true;
        const SQLRETURN more = SQLMoreResults(statement);
        if (more == SQL_NO_DATA)
            return false;
        Check(more, "SQLMoreResults", SQL_HANDLE_STMT, statement);
    }
}

bool Statement::MoveToNextResultSet()
{
    const SQLHSTMT statement = m_impl->Handle();
    RefuseWhenStopping();
    const RunningCommand running(*m_impl);
    for (;;) {
        const SQLRETURN more = SQLMoreResults(statement);
        if (more == SQL_NO_DATA)
            return false;
        Check(more, "SQLMoreResults", SQL_HANDLE_STMT, statement);
        SQLSMALLINT columns = 0;
        Check(SQLNumResultCols(statement, &columns), "SQLNumResultCols", SQL_HANDLE_STMT,
              statement);
        if (columns > 0)
            return true;
    }
}

std::vector<ColumnDescription> Statement::DescribeColumns()
{
    const SQLHSTMT statement = m_impl->Handle();
    SQLSMALLINT count = 0;
    Check(SQLNumResultCols(statement, &count), "SQLNumResultCols", SQL_HANDLE_STMT, statement);
    std::vector<ColumnDescription> columns;
    columns.reserve(static_cast<std::size_t>(count));
    for (SQLUSMALLINT column = 1; column <= static_cast<SQLUSMALLINT>(count); ++column) {
        std::vector<SQLWCHAR> name(256);
        SQLSMALLINT nameLength = 0;
        SQLSMALLINT sqlType = 0;
        SQLULEN size = 0;
        SQLSMALLINT digits = 0;
        SQLSMALLINT nullable = 0;
        auto describe = [&] {
            Check(SQLDescribeColW(statement, column, name.data(),
                                  static_cast<SQLSMALLINT>(name.size()), &nameLength, &sqlType,
                                  &size, &digits, &nullable),
                  "SQLDescribeCol", SQL_HANDLE_STMT, statement);
        };
        describe();
        if (nameLength >= static_cast<SQLSMALLINT>(name.size())) {
            name.assign(static_cast<std::size_t>(nameLength) + 1, 0);
            describe();
        }
        std::string text = FromWide(name.data(), name.size() - 1);
        columns.push_back({std::move(text), sqlType, static_cast<std::uint64_t>(size)});
    }
    return columns;
}

bool Statement::Fetch()
{
    const SQLHSTMT statement = m_impl->HandleToRun();
    RefuseWhenStopping();
    const RunningCommand running(*m_impl);
    const SQLRETURN rc = SQLFetch(statement);
    if (rc == SQL_NO_DATA)
        return false;
    Check(rc, "SQLFetch", SQL_HANDLE_STMT, statement);
    return true;
}

std::vector<FieldValue> Statement::ReadRow(const std::vector<ColumnDescription>& columns)
{
    const SQLHSTMT statement = m_impl->Handle();
    RefuseWhenStopping();
    std::vector<FieldValue> row;
    row.reserve(columns.size());
    for (std::size_t i = 0; i < columns.size(); ++i)
        row.push_back(ReadField(statement, static_cast<SQLUSMALLINT>(i + 1), columns[i].sqlType));
    return row;
}

bool AbandonedLoginsRunning() { return g_abandonedLogins.load() > 0; }

void EndAtOnceWhileLoginsRun(int exitCode)
{
    if (!AbandonedLoginsRunning())
        return;
    std::fflush(nullptr);
    std::_Exit(exitCode);
}

void CancelAllCommands()
{
    CommandsInFlight& commands = InFlight();
    std::lock_guard lock(commands.mutex);
    commands.cancelled = true;
    commands.loginEnded.notify_all();
    // As the user's cancel of one connection does, by the same rule.
    for (Connection::Impl* connection : commands.connections) {
        connection->cancelled = true;
        connection->RequestCancel();
    }
}

bool AwaitCommandsEnded(std::chrono::milliseconds limit)
{
    CommandsInFlight& commands = InFlight();
    std::unique_lock lock(commands.mutex);
    return commands.commandEnded.wait_for(lock, limit, [&] { return commands.running == 0; });
}

}  // namespace tolvane
