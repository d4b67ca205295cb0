#include "database/AdoDatabase.h"

#include "database/AdoStatus.h"
#include "database/ConnectionLoss.h"
#include "database/ConnectionString.h"
#include "database/FreeTdsConfiguration.h"
#include "database/MessageHandler.h"
#include "database/OdbcError.h"
#include "database/OdbcInstallation.h"
#include "database/OdbcSession.h"
#include "database/ServerTarget.h"
#include "platform/AsciiCase.h"

#include <utility>

namespace tolvane {
namespace {

// With the cause, when the diagnostic tells it, after the first line's text.
std::string OpenErrorMessage(const std::string& connectionString, const std::string& userId,
                             const std::string& provider, const std::string& cause)
{
    return "Error opening DB: " + cause + "\nDB       = " + connectionString + ", \nUID       = " + userId +
           ", \nPWD      = " + kPasswordMask + ", \nProvider = " + provider;
}

bool IsOdbcProvider(const std::string& provider)
{
    return EqualNoCase(provider, "MSDASQL") || EqualNoCase(provider, "MSDASQL.1");
}

// A driver may echo the connection string it was given; only that is masked.
DriverDiagnostic PasswordMasked(const DriverDiagnostic& diagnostic, const std::string& password)
{
    return WithBuiltTextMasked(diagnostic, "PWD=" + OdbcAttributeValue(password), std::string("PWD=") + kPasswordMask);
}

// adUseNone, adUseServer, adUseClient.
bool IsCursorLocation(int value) { return value >= 1 && value <= 3; }

}  // namespace

void ConnectionDeleter::operator()(Connection* connection) const { delete connection; }

namespace {

// The text of a failed construction, shown by the constructor that shows it.
std::optional<std::string> MakeConnection(std::unique_ptr<Connection, ConnectionDeleter>& connection)
{
    try {
        connection.reset(new Connection());
        return std::nullopt;
    } catch (const ComError& error) {
        return error.ErrorMessage();
    } catch (...) {
        return std::string("Unable to initialize database connection.");
    }
}

}  // namespace

CADODatabase::CADODatabase()
{
    if (const auto failure = MakeConnection(m_pConnection))
        Msg(*failure);
}

CADODatabase::CADODatabase(std::optional<std::string>& failure) { failure = MakeConnection(m_pConnection); }

CADODatabase::~CADODatabase()
{
    try {
        if (IsOpen())
            DoAction(dbClose);
        // Rolls back and closes what DoAction could not, then frees the handles.
        m_pConnection.reset();
    } catch (...) {
    }
}

void CADODatabase::Msg(const std::string& text)
{
    ShowMessage("CADODatabase", text, kMessageStyleError);
}

OpenFailure CADODatabase::OpenError(const std::string& connectionString, const std::string& userId,
                                    const std::string& provider) const
{
    return {OpenErrorMessage(connectionString, userId, provider, LoginFailureCause(m_diagnostic)), m_diagnostic};
}

namespace {

bool ShownIfFailed(const std::optional<OpenFailure>& failure)
{
    if (!failure)
        return true;
    ShowMessage({DatabaseMessage::Kind::OpenError, "CADODatabase", failure->text, kMessageStyleError,
                 failure->diagnostic.ToString()});
    return false;
}

}  // namespace

bool CADODatabase::IsOpen() { return m_pConnection && m_pConnection->Connected(); }

Connection& CADODatabase::ClosedConnection()
{
    if (!m_pConnection)
        throw OdbcError(kE_POINTER, {"HY000", 0, "There is no connection object."});
    if (m_pConnection->Connected())
        throw OdbcError(kAdErrObjectOpen, {"08002", 0, "The connection is already open."});
    return *m_pConnection;
}

bool CADODatabase::Open(const std::string& connectionString, const std::string& userId,
                        const std::string& password, const std::string& provider,
                        int cursorLocation)
{
    return ShownIfFailed(Connect(connectionString, userId, password, provider, cursorLocation));
}

std::optional<OpenFailure> CADODatabase::Connect(const std::string& connectionString, const std::string& userId,
                                                 const std::string& password, const std::string& provider,
                                                 int cursorLocation)
{
    try {
        Connection& connection = ClosedConnection();
        if (!IsOdbcProvider(provider))
            throw OdbcError(kAdErrProviderNotFound,
                            {"IM002", 0, "Provider cannot be found: \"" + provider + "\"."});

        const auto target = ReadConnectionTarget(connectionString);
        if (!target)
            throw OdbcError(
                kE_INVALIDARG,
                {"HY000", 0, "The connection string is not a list of key=value pairs."});

        const ConnectTimeouts timeouts{m_nLoginTimeout, m_nCommandTimeout};
        if (const auto dataSource = FindDataSource(ListOdbcDataSources(), target->dataSource)) {
            if (target->trusted) {
                // SQLConnect takes no attributes: the data source goes by name in a string.
                if (const auto refusal = TrustedDataSourceRefusal(*dataSource)) {
                    SetDiagnostic({"HY000", 0, *refusal});
                    return OpenError(connectionString, userId, provider);
                }
                connection.ConnectWithString(TrustedDataSourceConnectString(*dataSource), timeouts,
                                             target->database);
            } else {
                connection.ConnectToDataSource(*dataSource, target->database, userId, password,
                                               timeouts);
            }
        } else {
            const auto driver = FindSqlServerDriver(ListOdbcDrivers());
            if (!driver)
                throw OdbcError(kE_FAIL, {"IM002", 0,
                                          "No data source \"" + target->dataSource +
                                              "\" is configured and no ODBC driver for SQL "
                                              "Server (FreeTDS) is installed."});
            // Said as it stands: masking the password inside this text could garble it.
            if (const auto refusal = DriverConnectRefusal(*target, userId, password)) {
                SetDiagnostic({"HY000", 0, *refusal});
                return OpenError(connectionString, userId, provider);
            }
            connection.ConnectWithString(DriverConnectString(*driver, *target, userId, password),
                                         timeouts);
        }

        // Set after the open, as ADO does: a bad value leaves the connection open.
        if (!IsCursorLocation(cursorLocation))
            throw OdbcError(kAdErrInvalidArgument,
                            {"HY024", 0, "The cursor location is not one of ADO's."});
        return std::nullopt;
    } catch (const OdbcError& error) {
        SetDiagnostic(PasswordMasked(error.Diagnostic(), password));
    } catch (...) {
    }
    return OpenError(connectionString, userId, provider);
}

std::optional<OpenFailure> CADODatabase::ConnectServer(const DriverRequest& request, const std::string& server,
                                                       const std::string& userId, const std::string& password)
{
    try {
        Connection& connection = ClosedConnection();
        if (!request.freetdsSection.empty()) {
            if (const auto failure = UseFreeTdsSection(request.freetdsSection))
                throw OdbcError(kE_FAIL, {"HY000", 0, *failure});
        }
        connection.ConnectWithString(request.connectString, {m_nLoginTimeout, m_nCommandTimeout});
        return std::nullopt;
    } catch (const OdbcError& error) {
        SetDiagnostic(PasswordMasked(error.Diagnostic(), password));
    } catch (...) {
    }
    return OpenError("Server=" + server, userId, "MSDASQL");
}

OpenFailure CADODatabase::RefuseServer(const std::string& server, const std::string& userId, const std::string& reason)
{
    SetDiagnostic({"HY000", 0, reason});
    return OpenError("Server=" + server, userId, "MSDASQL");
}

bool CADODatabase::DoAction(int action)
{
    try {
        if (action < dbClose || action > dbRollbackTrans)
            return true;  // names no action
        if (!m_pConnection)
            return false;
        Connection& connection = *m_pConnection;
        switch (action) {
        case dbClose: connection.Disconnect(); break;
        case dbBeginTrans: connection.BeginTransaction(); break;
        case dbCommitTrans: connection.EndTransaction(true); break;
        case dbRollbackTrans: connection.EndTransaction(false); break;
        }
        return true;
    } catch (const OdbcError& error) {
        SetDiagnostic(error.Diagnostic());
    } catch (...) {
    }
    return false;
}

void CADODatabase::Cancel()
{
    if (m_pConnection)
        m_pConnection->Cancel();
}

void CADODatabase::ClearCancel()
{
    if (m_pConnection)
        m_pConnection->ClearCancel();
}

const DriverDiagnostic& CADODatabase::LastDiagnostic() const { return m_diagnostic; }

bool CADODatabase::ConnectionLost() const
{
    if (!m_pConnection || !m_pConnection->Connected())
        return true;
    return m_pConnection->Dead() || ClassifyFailure(m_diagnostic) == FailureKind::ConnectionLost;
}

void CADODatabase::SetLoginTimeout(int seconds) { m_nLoginTimeout = seconds < 0 ? 0 : seconds; }

void CADODatabase::SetCommandTimeout(int seconds) { m_nCommandTimeout = seconds < 0 ? 0 : seconds; }

int CADODatabase::CommandTimeout() const { return m_nCommandTimeout; }

void CADODatabase::SetDiagnostic(DriverDiagnostic diagnostic)
{
    m_diagnostic = std::move(diagnostic);
}

}  // namespace tolvane
