#pragma once

// The only door to ODBC: a connection and its statements. Failures raise
// OdbcError (a ComError carrying the driver's diagnostic).

#include "database/AdoRecordset.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tolvane {

struct ColumnDescription {
    std::string name;
    int sqlType = 0;
    std::uint64_t columnSize = 0;
};

class Statement;

struct ConnectTimeouts {
    int login = 15;       // seconds for the login; 0 waits for ever
    int connection = 30;  // seconds for any other request on the connection
};

// The environment (ODBC 3) and connection handles; closes and frees them,
// in that order, when it goes.
class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool Connected() const;
    // The driver knows the link to the server is gone (a dropped or reset
    // connection); false while it is up or when the driver cannot tell.
    bool Dead() const;
    // Through SQLConnect: names and password as separate arguments; the
    // database (if any) is set as the current catalog before connecting.
    void ConnectToDataSource(const std::string& dataSource, const std::string& database,
                             const std::string& userId, const std::string& password,
                             const ConnectTimeouts& timeouts);
    // Through SQLDriverConnect, without prompting; the database (if any) is
    // set as the current catalog before connecting.
    void ConnectWithString(const std::string& connectionString, const ConnectTimeouts& timeouts,
                           const std::string& database = {});
    // Ends every statement first; refuses while a transaction is begun.
    void Disconnect();

    // From any thread: stops the command running on this connection
    // through the driver's cancel, and refuses (HY008) every command and
    // fetch after it until ClearCancel. A login under way is left to its
    // own thread (the driver cannot stop one) and the attempt fails at once.
    // Not from two threads at once.
    void Cancel();
    void ClearCancel();
    bool Cancelled() const;

    bool InTransaction() const;
    void BeginTransaction();
    void EndTransaction(bool commit);

    // A new statement whose commands may run for the given seconds (0: no limit).
    std::unique_ptr<Statement> NewStatement(int queryTimeout);

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

// One statement handle. When its connection closes or goes, the handle is
// freed with it and the statement reports itself detached.
class Statement {
public:
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool Attached() const;
    // Runs the text as it stands and goes on to the first result that has
    // columns; false when no result has any.
    bool ExecuteToFirstResultSet(const std::string& commandText);
    // Goes on to the batch's next result that has columns; false when none
    // is left. A statement's error raises, and the results after it can
    // still be read by calling again.
    bool MoveToNextResultSet();
    std::vector<ColumnDescription> DescribeColumns();
    // False past the last row.
    bool Fetch();
    // Every column of the current row, in order.
    std::vector<FieldValue> ReadRow(const std::vector<ColumnDescription>& columns);

    struct Impl;
    explicit Statement(std::unique_ptr<Impl> impl);

private:
    std::unique_ptr<Impl> m_impl;
};

}  // namespace tolvane
