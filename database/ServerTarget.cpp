#include "database/ServerTarget.h"

#include "database/ConnectionString.h"
#include "platform/AsciiCase.h"

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace tolvane {
namespace {

bool ContainsNoCase(const std::string& text, std::string_view part)
{
    return LowerAscii(text).find(LowerAscii(part)) != std::string::npos;
}

bool IsMicrosoftDriver(const std::string& driver)
{
    return ContainsNoCase(driver, "ODBC Driver") && ContainsNoCase(driver, "SQL Server");
}

// The major version in "ODBC Driver 17 for SQL Server"; nothing when the name holds none.
std::optional<int> MicrosoftDriverVersion(const std::string& driver)
{
    constexpr std::string_view prefix = "odbc driver ";
    const std::string lower = LowerAscii(driver);
    const auto at = lower.find(prefix);
    if (at == std::string::npos)
        return std::nullopt;
    int version = 0;
    std::size_t digit = at + prefix.size();
    for (; digit < lower.size() && lower[digit] >= '0' && lower[digit] <= '9' && version < 1000; ++digit)
        version = version * 10 + (lower[digit] - '0');
    if (digit == at + prefix.size())
        return std::nullopt;
    return version;
}

bool IsFreeTdsDriver(const std::string& driver) { return ContainsNoCase(driver, "FreeTDS"); }

bool IsAsciiAlnum(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Host names, IPv4 and IPv6 addresses; nothing that a freetds.conf line or
// a connection string could read as more than a name.
std::optional<std::string> HostRefusal(const std::string& host)
{
    if (host.empty())
        return "the server name has no host";
    for (const char c : host) {
        if (!IsAsciiAlnum(c) && c != '.' && c != '-' && c != '_' && c != ':')
            return "the server's host name may hold only letters, digits, '.', '-', '_' and ':'";
    }
    return std::nullopt;
}

std::optional<std::string> InstanceRefusal(const std::string& instance)
{
    if (instance.empty())
        return "the server name has an empty instance after '\\'";
    if (instance.size() > 16)
        return "an instance name has at most 16 characters";
    for (const char c : instance) {
        if (!IsAsciiAlnum(c) && c != '_' && c != '$')
            return "an instance name may hold only letters, digits, '_' and '$'";
    }
    return std::nullopt;
}

// A value of a freetds.conf line: the rest of the line, so no line end, and
// nothing the file could read as a comment or a section.
std::optional<std::string> ConfValueRefusal(const char* what, const std::string& value)
{
    for (const unsigned char c : value) {
        if (c < 0x20 || c == 0x7F || c == ';' || c == '#' || c == '[' || c == ']')
            return std::string("the ") + what +
                   " holds a control character, ';', '#', '[' or ']', which FreeTDS's "
                   "configuration cannot carry";
    }
    if (!value.empty() && (value.front() == ' ' || value.back() == ' '))
        return std::string("the ") + what + " begins or ends with a blank";
    return std::nullopt;
}

std::string ServerForMicrosoft(const ServerName& name)
{
    if (name.port != 0)
        return "tcp:" + name.host + "," + std::to_string(name.port);
    if (!name.instance.empty())
        return name.host + "\\" + name.instance;
    return name.host;
}

// The database, login and password part, as every driver reads it.
std::string LoginAttributes(const ServerTarget& target, const std::string& userId,
                            const std::string& password)
{
    std::string text;
    if (!target.database.empty())
        text += "DATABASE=" + OdbcAttributeValue(target.database) + ";";
    if (target.trusted)
        return text + "Trusted_Connection=Yes;";
    // Managed identities and integrated Entra logins send no secret.
    const bool noSecret = EqualNoCase(target.authentication, "ActiveDirectoryMsi") ||
                          EqualNoCase(target.authentication, "ActiveDirectoryIntegrated") ||
                          EqualNoCase(target.authentication, "ActiveDirectoryInteractive");
    if (!userId.empty() || !noSecret)
        text += "UID=" + OdbcAttributeValue(userId) + ";";
    if (!noSecret)
        text += "PWD=" + OdbcAttributeValue(password) + ";";
    return text;
}

std::optional<std::string> CaFileRefusal(const std::string& caFile)
{
    if (caFile.empty() || caFile == "system")
        return std::nullopt;
    std::error_code error;
    if (!std::filesystem::is_regular_file(caFile, error))
        return "the CA file " + caFile + " does not exist or is not a file";
    return std::nullopt;
}

// Driver 18 brought Optional, Mandatory and Strict; the drivers before it read yes and no.
const char* EncryptValue(Encryption encryption, bool namedModes)
{
    if (encryption == Encryption::Optional)
        return namedModes ? "Optional" : "no";
    if (encryption == Encryption::Mandatory)
        return namedModes ? "Mandatory" : "yes";
    return "Strict";
}

std::variant<DriverRequest, std::string> MicrosoftRequest(const ServerTarget& target,
                                                          const ServerName& name,
                                                          const std::string& userId,
                                                          const std::string& password)
{
    if (!target.caFile.empty() && target.caFile != "system")
        return std::string("Microsoft's driver checks certificates against the system's CAs "
                           "only: add the CA there and give --ca-file system");
    // A name without a number is taken for Driver 18 or newer.
    const bool namedModes = MicrosoftDriverVersion(target.driver).value_or(18) >= 18;
    if (!namedModes && target.encryption == Encryption::Strict)
        return "the driver " + target.driver +
               " cannot encrypt strictly: TDS 8 (Encrypt=Strict) came with Microsoft's ODBC Driver 18; "
               "give --encrypt mandatory or that driver";
    DriverRequest request;
    const char* encrypt = EncryptValue(target.encryption, namedModes);
    request.connectString = "DRIVER={" + WithClosingBracesDoubled(target.driver) + "};SERVER=" +
                            OdbcAttributeValue(ServerForMicrosoft(name)) + ";";
    request.connectString += std::string("Encrypt=") + encrypt + ";TrustServerCertificate=" +
                             (target.trustServerCertificate ? "Yes" : "No") + ";";
    if (!target.authentication.empty() && !target.trusted)
        request.connectString +=
            "Authentication=" + OdbcAttributeValue(target.authentication) + ";";
    request.connectString += LoginAttributes(target, userId, password);
    return request;
}

std::variant<DriverRequest, std::string> FreeTdsRequest(const ServerTarget& target,
                                                        const ServerName& name,
                                                        const std::string& userId,
                                                        const std::string& password)
{
    if (!target.authentication.empty())
        return "the driver " + target.driver + " has no login " + target.authentication +
               " (FreeTDS knows SQL logins and --trusted only)";
    if (target.encryption == Encryption::Strict)
        return "the driver " + target.driver +
               " cannot encrypt strictly: FreeTDS 1.3 has no TDS 8; give --encrypt mandatory";
    if (target.encryption == Encryption::Mandatory && target.caFile.empty() &&
        !target.trustServerCertificate)
        return "with the driver " + target.driver +
               ", mandatory encryption needs --ca-file FILE|system: without a CA FreeTDS "
               "accepts any certificate (--trust-server-certificate says that you mean it)";
    std::string caFile = target.caFile;
    if (!caFile.empty() && caFile != "system") {
        std::error_code error;
        caFile = std::filesystem::absolute(caFile, error).string();
        if (auto refusal = ConfValueRefusal("CA file's path", caFile))
            return *refusal;
    }
    // FreeTDS keeps "}}" inside braces as it stands: such a value cannot travel.
    ConnectionTarget values;
    values.database = target.database;
    values.trusted = target.trusted;
    if (auto refusal = DriverConnectRefusal(values, userId, password))
        return *refusal;

    DriverRequest request;
    // FreeTDS 1.3 takes an instance or a port, not both.
    request.freetdsSection = "host = " + name.host + "\n" +
                             (name.port != 0 ? "port = " + std::to_string(name.port)
                                             : name.instance.empty() ? std::string("port = 1433")
                                                                     : "instance = " + name.instance) +
                             "\ntds version = 7.4\nencryption = " +
                             (target.encryption == Encryption::Optional ? "request" : "require") +
                             "\n";
    if (!caFile.empty())
        request.freetdsSection += "ca file = " + caFile + "\n";
    // A section reached by Servername is the one way FreeTDS honours its ca file.
    request.connectString = "DRIVER={" + WithClosingBracesDoubled(target.driver) +
                            "};SERVERNAME=" + kFreeTdsSectionName + ";" +
                            LoginAttributes(target, userId, password);
    return request;
}

}  // namespace

std::optional<Encryption> EncryptionNamed(const std::string& name)
{
    if (EqualNoCase(name, "optional"))
        return Encryption::Optional;
    if (EqualNoCase(name, "mandatory"))
        return Encryption::Mandatory;
    if (EqualNoCase(name, "strict"))
        return Encryption::Strict;
    return std::nullopt;
}

std::variant<ServerName, std::string> ParseServerName(const std::string& text)
{
    std::string rest = text;
    if (rest.size() >= 4 && EqualNoCase(rest.substr(0, 4), "tcp:"))
        rest = rest.substr(4);
    ServerName name;
    if (const auto comma = rest.find(','); comma != std::string::npos) {
        const std::string port = rest.substr(comma + 1);
        rest.resize(comma);
        if (port.empty() || port.size() > 5 ||
            !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
            std::stoi(port) < 1 || std::stoi(port) > 65535)
            return std::string("the port after ',' is not a number from 1 to 65535");
        name.port = std::stoi(port);
    }
    if (const auto slash = rest.find('\\'); slash != std::string::npos) {
        name.instance = rest.substr(slash + 1);
        rest.resize(slash);
        if (auto refusal = InstanceRefusal(name.instance))
            return *refusal;
    }
    name.host = rest == "." || EqualNoCase(rest, "(local)") || EqualNoCase(rest, "localhost")
                    ? std::string("localhost")
                    : rest;
    if (auto refusal = HostRefusal(name.host))
        return *refusal;
    return name;
}

bool IsEntraAuthentication(const std::string& mode)
{
    return mode.size() > 15 && EqualNoCase(mode.substr(0, 15), "ActiveDirectory");
}

const std::vector<std::string>& AuthenticationModes()
{
    static const std::vector<std::string> modes = {
        "SqlPassword",          "ActiveDirectoryPassword",         "ActiveDirectoryIntegrated",
        "ActiveDirectoryInteractive", "ActiveDirectoryMsi", "ActiveDirectoryServicePrincipal"};
    return modes;
}

std::vector<std::string> SqlServerDrivers(const std::vector<std::string>& installed)
{
    auto rank = [](const std::string& driver) {
        if (IsMicrosoftDriver(driver))
            return ContainsNoCase(driver, "18") ? 0 : ContainsNoCase(driver, "17") ? 1 : 2;
        return IsFreeTdsDriver(driver) ? 3 : 4;
    };
    std::vector<std::string> drivers;
    for (const std::string& driver : installed) {
        if (rank(driver) < 4)
            drivers.push_back(driver);
    }
    std::stable_sort(drivers.begin(), drivers.end(),
                     [&](const std::string& a, const std::string& b) { return rank(a) < rank(b); });
    return drivers;
}

std::variant<DriverRequest, std::string> BuildDriverRequest(const ServerTarget& given,
                                                            const std::string& driver,
                                                            const std::string& userId,
                                                            const std::string& password)
{
    ServerTarget target = given;
    target.driver = driver;
    const auto parsed = ParseServerName(target.server);
    if (const auto* refusal = std::get_if<std::string>(&parsed))
        return "--server " + target.server + ": " + *refusal;
    const ServerName& name = std::get<ServerName>(parsed);
    if (target.trustServerCertificate && !target.caFile.empty())
        return std::string("--trust-server-certificate accepts any certificate and --ca-file "
                           "checks it: give one of them");
    if (target.trustServerCertificate && target.encryption == Encryption::Strict)
        return std::string("--encrypt strict checks the server's certificate always: it does not "
                           "go with --trust-server-certificate");
    if (target.trusted && !target.authentication.empty())
        return std::string("--trusted and --authentication are two logins: give one of them");
    if (!target.authentication.empty()) {
        const auto& modes = AuthenticationModes();
        if (std::none_of(modes.begin(), modes.end(),
                         [&](const std::string& m) { return m == target.authentication; }))
            return "--authentication " + target.authentication + " is not one of the modes (" +
                   "SqlPassword, ActiveDirectoryPassword, ActiveDirectoryIntegrated, "
                   "ActiveDirectoryInteractive, ActiveDirectoryMsi, "
                   "ActiveDirectoryServicePrincipal)";
    }
    if (auto refusal = CaFileRefusal(target.caFile))
        return *refusal;
    // Drivers managers differ in undoing "}}" inside braces: a name with "}" could end early.
    if (driver.find_first_of("}\r\n") != std::string::npos)
        return std::string("the driver's name holds '}' or a line end, which cannot travel in a connection string");

    std::variant<DriverRequest, std::string> built;
    if (IsMicrosoftDriver(driver)) {
#ifndef _WIN32
        if (EqualNoCase(target.authentication, "ActiveDirectoryInteractive"))
            return "the driver " + driver + " has no login ActiveDirectoryInteractive outside Windows";
#endif
        built = MicrosoftRequest(target, name, userId, password);
    } else if (IsFreeTdsDriver(driver)) {
        built = FreeTdsRequest(target, name, userId, password);
    } else {
        return "the driver " + driver + " is not one for SQL Server (see --drivers)";
    }
    if (auto* request = std::get_if<DriverRequest>(&built)) {
        request->driver = driver;
        if (target.trustServerCertificate)
            request->warning =
                "warning: --trust-server-certificate: the server's certificate is not checked, "
                "so anyone between you and the server could pose as it and read what is sent";
    }
    return built;
}

std::string CertificateAdvice(const ServerTarget& target)
{
    if (target.trustServerCertificate)
        return "the server can encrypt, yet the encrypted connection failed";
    return "the server's certificate failed the check (another host name, expired, or not signed by " +
           std::string(target.caFile.empty() || target.caFile == "system" ? "a CA the system trusts" : "the CA file") +
           "); --trust-server-certificate would accept it, but then anyone between you and the server could "
           "pose as it and read the password";
}

}  // namespace tolvane
