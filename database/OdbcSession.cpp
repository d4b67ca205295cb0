#include "database/OdbcSession.h"

#include "database/OdbcInternals.h"

#include <climits>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace tolvane {

using namespace odbc;

namespace {

// Wide text that holds a password: wiped when it goes.
struct SecretWideText {
    WideText text;
    explicit SecretWideText(const std::string& utf8) : text(utf8) {}
    ~SecretWideText() { std::fill(text.units.begin(), text.units.end(), SQLWCHAR{0}); }
    SecretWideText(const SecretWideText&) = delete;
    SecretWideText& operator=(const SecretWideText&) = delete;
};

}  // namespace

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
    connection.Reset();
    environment.Reset();
}

void Connection::Impl::AllocateConnection()
{
    SQLHDBC handle = SQL_NULL_HDBC;
    Check(SQLAllocHandle(SQL_HANDLE_DBC, environment, &handle), "SQLAllocHandle", SQL_HANDLE_ENV,
          environment);
    connection.Reset(handle);
}

void Connection::Impl::RenewConnection()
{
    // Without a new handle the next attempt is refused (RequireClosed).
    connection.Reset();
    SQLHDBC handle = SQL_NULL_HDBC;
    if (SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, environment, &handle)))
        connection.Reset(handle);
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
    m_impl->environment.Reset(environment);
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
    impl->statement.Reset(handle);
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

}  // namespace tolvane
