#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tolvane {

// How much encryption a connection by server name insists on: optional
// (whatever the server offers), mandatory (the whole session, refused when
// the server cannot), strict (TDS 8: TLS before any TDS).
enum class Encryption { Optional, Mandatory, Strict };
std::optional<Encryption> EncryptionNamed(const std::string& name);

// A server as sqlcmd takes it: HOST, HOST\INSTANCE or HOST,PORT (with an
// optional "tcp:" in front); "(local)" and "." are this machine. Given both,
// the port counts, as SQL Server's own clients have it.
struct ServerName {
    std::string host;
    std::string instance;
    int port = 0;  // 0: none given
};
// The name, or the reason it cannot be one.
std::variant<ServerName, std::string> ParseServerName(const std::string& text);

// A connection made by server name rather than through a data source.
struct ServerTarget {
    std::string server;    // as given
    std::string database;  // empty: the login's default database
    std::string driver;    // empty: the newest SQL Server driver installed
    Encryption encryption = Encryption::Mandatory;
    bool trustServerCertificate = false;
    std::string caFile;           // empty: none; "system": the system's CAs; else a PEM file
    bool trusted = false;         // the driver's integrated login
    std::string authentication;   // one of Microsoft's driver's modes; empty: a SQL login
};

// The Entra ID (Azure AD) modes of Microsoft's driver; Connect gets no
// login or password for any of them.
bool IsEntraAuthentication(const std::string& mode);
// The modes --authentication takes, SqlPassword first.
const std::vector<std::string>& AuthenticationModes();

// The installed drivers for SQL Server, newest first: Microsoft's ODBC
// Driver 18, then 17, then FreeTDS.
std::vector<std::string> SqlServerDrivers(const std::vector<std::string>& installed);

// What one connection sends to its driver. The connection string holds the
// password: it is never shown or kept. For FreeTDS it names (Servername=) a
// freetds.conf section, freetdsSection, that the database layer writes into
// a private file; the section holds no password.
struct DriverRequest {
    std::string driver;
    std::string connectString;
    std::string freetdsSection;  // the section's lines, without its [name] line
    std::string warning;         // one line the user should read before connecting, or empty
};
// The request, or why the target cannot be reached this way (a usage error).
std::variant<DriverRequest, std::string> BuildDriverRequest(const ServerTarget& target,
                                                            const std::string& driver,
                                                            const std::string& userId,
                                                            const std::string& password);

// The name of the freetds.conf section a FreeTDS request's string names.
inline constexpr const char* kFreeTdsSectionName = "tolvane";

// The line for an encrypted connection that failed against a server that
// can encrypt: which option would accept its certificate, and why that is
// a risk.
std::string CertificateAdvice(const ServerTarget& target);

}  // namespace tolvane
