#include "cli/LiveConnection.h"

#include "catalogue/ConnectionValues.h"
#include "database/AdoDatabase.h"
#include "database/OdbcInstallation.h"

namespace tolvane::cli {

ServerTarget ServerTargetFor(const Options& options)
{
    ServerTarget target;
    target.server = options.server;
    target.database = options.database;
    target.driver = options.driver;
    target.encryption = EncryptionNamed(options.encrypt).value_or(Encryption::Mandatory);
    target.trustServerCertificate = options.trustServerCertificate;
    target.caFile = options.caFile;
    target.trusted = options.trusted;
    target.authentication = options.authentication;
    return target;
}

std::variant<LiveConnection, std::string> LiveConnection::For(const Options& options,
                                                              const std::string& password)
{
    LiveConnection connection(options, password);
    if (options.server.empty()) {
        if (options.trustServerCertificate || !options.caFile.empty() || !options.authentication.empty())
            return std::string("--trust-server-certificate, --ca-file and --authentication go with --server; "
                               "a data source keeps its own settings");
        connection.m_connectDatabase = options.dsn;
        connection.m_route.connectionString = ConnectionStringFor(options.dsn, options.trusted);
        return connection;
    }
    connection.m_route.server = ServerTargetFor(options);
    connection.m_connectDatabase = options.database;
    std::string driver = options.driver;
    if (driver.empty()) {
        const auto drivers = SqlServerDrivers(ListOdbcDrivers());
        if (drivers.empty())
            return std::string("no ODBC driver for SQL Server is installed (Microsoft's ODBC Driver 18 or 17, "
                               "or FreeTDS: Debian's package tdsodbc)");
        driver = drivers.front();
    }
    auto built = BuildDriverRequest(*connection.m_route.server, driver, options.login, password);
    if (auto* refusal = std::get_if<std::string>(&built))
        return *refusal;
    connection.m_route.request = std::move(built);
    return connection;
}

const std::string& LiveConnection::Warning() const
{
    // Through a data source the request is an empty one.
    static const std::string none;
    const auto* request = std::get_if<DriverRequest>(&m_route.request);
    return request ? request->warning : none;
}

std::optional<CatalogueError> LiveConnection::Open(CADODatabase& database) const
{
    return OpenConnection(database, m_route, m_options->login, *m_password);
}

}  // namespace tolvane::cli
