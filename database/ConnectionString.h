#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tolvane {

// An ADO-style "key=value;" string as pairs: keys in lower case, blanks
// around keys and values dropped, the last of a repeated key kept.
// Nothing when a non-blank part has no "=" or an empty key.
std::optional<std::map<std::string, std::string>> ParseConnectionString(const std::string& text);

// What the provider takes from the string; the user id and password never
// come from it.
struct ConnectionTarget {
    std::string dataSource;  // "Data Source" or "DSN"
    std::string database;    // "Catalog", "Initial Catalog" or "Database"
    std::string server;      // "Server"
    // "Trusted_Connection=Yes" (or "Integrated Security=SSPI"): the
    // driver's integrated login with the user's own account; no user id or
    // password is sent then.
    bool trusted = false;
};
std::optional<ConnectionTarget> ReadConnectionTarget(const std::string& text);

// "(local)", "." and "" (alone or before an instance or port) mean this machine.
std::string ServerHost(const std::string& server);

// A value as it may stand in an ODBC connection string: braced, with "}"
// doubled, when it could otherwise end or change an attribute.
std::string OdbcAttributeValue(const std::string& value);
// The value with each "}" doubled, as inside braces.
std::string WithClosingBracesDoubled(const std::string& value);

// The SQLDriverConnect string for the road without a data source; always
// ends with ";". The database is left out when empty. A trusted target gets
// Trusted_Connection=Yes in place of UID and PWD: Microsoft's drivers then log
// in with the Windows account, FreeTDS with SSPI on Windows and Kerberos
// (a ticket from kinit) elsewhere.
std::string DriverConnectString(const std::string& driver, const ConnectionTarget& target,
                                const std::string& userId, const std::string& password);

// The SQLDriverConnect string of a trusted login through a configured data source.
std::string TrustedDataSourceConnectString(const std::string& dataSource);

// Why DriverConnectString cannot carry these values, or nothing. A driver
// may keep "}}" inside braces as it stands (FreeTDS does) and end the value
// at the first "};", so a value with "}" would arrive changed or could end
// early and bring in attributes of its own.
std::optional<std::string> DriverConnectRefusal(const ConnectionTarget& target,
                                                const std::string& userId,
                                                const std::string& password);
// The same for a trusted login through a data source, whose name then
// travels in the string.
std::optional<std::string> TrustedDataSourceRefusal(const std::string& dataSource);

// The first installed driver for SQL Server: its name contains "FreeTDS"
// or "SQL Server" (any case).
std::optional<std::string> FindSqlServerDriver(const std::vector<std::string>& installedDrivers);

// The configured data source of that name (any case), as configured.
std::optional<std::string> FindDataSource(const std::vector<std::string>& configured,
                                          const std::string& name);

}  // namespace tolvane
