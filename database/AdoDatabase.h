#pragma once

#include "database/ComError.h"
#include "database/DriverDiagnostic.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tolvane {

// The connection object (ODBC environment and connection handles).
class Connection;
struct DriverRequest;
// Frees a connection where its type is complete, so that any holder may reset it.
struct ConnectionDeleter {
    void operator()(Connection* connection) const;
};

// A failed open, as a value: the open-error box's text and the driver's
// reason behind it (the password masked in both).
struct OpenFailure {
    std::string text;
    DriverDiagnostic diagnostic;
};

enum DatabaseAction { dbClose = 0, dbBeginTrans = 1, dbCommitTrans = 2, dbRollbackTrans = 3 };

// The program's one database connection.
class CADODatabase {
public:
    CADODatabase();
    // For a caller that takes failures as values: a failed construction is
    // kept in `failure`, shown nowhere.
    explicit CADODatabase(std::optional<std::string>& failure);
    virtual ~CADODatabase();

    CADODatabase(const CADODatabase&) = delete;
    CADODatabase& operator=(const CADODatabase&) = delete;

    // Shows a text with the caption "CADODatabase", error icon, OK.
    static void Msg(const std::string& text);

    // May raise ComError when the state cannot be read.
    bool IsOpen();
    bool Open(const std::string& connectionString, const std::string& userId,
              const std::string& password, const std::string& provider, int cursorLocation);
    bool DoAction(int action);
    // Open with the failure returned instead of shown.
    std::optional<OpenFailure> Connect(const std::string& connectionString, const std::string& userId,
                                       const std::string& password, const std::string& provider,
                                       int cursorLocation);
    // Connects by server name with what BuildDriverRequest made (a FreeTDS
    // request's section is written first); `server` names the target in the
    // failure's text.
    std::optional<OpenFailure> ConnectServer(const DriverRequest& request, const std::string& server,
                                             const std::string& userId, const std::string& password);
    // The failure of a server the request could not be made for, with the
    // reason as the driver's diagnostic.
    OpenFailure RefuseServer(const std::string& server, const std::string& userId, const std::string& reason);

    // Safe from another thread while a call runs on this connection: the
    // call stops with the driver's cancel, and so does every later command
    // until ClearCancel.
    void Cancel();
    void ClearCancel();

    // The driver's diagnostic of the last failed call (password scrubbed).
    const DriverDiagnostic& LastDiagnostic() const;
    // After a failed call: the connection itself is gone, so a fresh one
    // might do what this one could not.
    bool ConnectionLost() const;

    // Seconds; ADO's defaults are 15 and 30.
    void SetLoginTimeout(int seconds);
    void SetCommandTimeout(int seconds);
    int CommandTimeout() const;

    std::unique_ptr<Connection, ConnectionDeleter> m_pConnection;

private:
    DriverDiagnostic m_diagnostic;
    int m_nLoginTimeout = 15;
    int m_nCommandTimeout = 30;
    friend class CADORecordset;
    void SetDiagnostic(DriverDiagnostic diagnostic);
    // The connection object, closed, to open; raises the error an open gives otherwise.
    Connection& ClosedConnection();
    // The open error with the cause the last diagnostic tells.
    OpenFailure OpenError(const std::string& connectionString, const std::string& userId,
                          const std::string& provider) const;
};

// The configured ODBC data sources (user and system), as the driver
// manager lists them.
std::vector<std::string> ListOdbcDataSources();

}  // namespace tolvane
