#include "database/ConnectionString.h"

#include "platform/AsciiCase.h"

#include <string_view>
#include <utility>

namespace tolvane {
namespace {

constexpr std::string_view kBlanks = " \t";

std::string Trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(kBlanks);
    return std::string(text.substr(first, last - first + 1));
}

using Pairs = std::vector<std::pair<std::string, std::string>>;

// The pairs in the order written.
std::optional<Pairs> SplitPairs(const std::string& text)
{
    Pairs pairs;
    std::string_view rest(text);
    while (!rest.empty()) {
        const auto end = rest.find(';');
        const std::string_view part = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (Trimmed(part).empty())
            continue;
        const auto equals = part.find('=');
        if (equals == std::string_view::npos)
            return std::nullopt;
        std::string key = LowerAscii(Trimmed(part.substr(0, equals)));
        if (key.empty())
            return std::nullopt;
        pairs.emplace_back(std::move(key), Trimmed(part.substr(equals + 1)));
    }
    return pairs;
}

bool NeedsBraces(const std::string& value)
{
    if (value.empty())
        return false;
    if (value.find_first_of(";{}=") != std::string::npos)
        return true;
    return kBlanks.find(value.front()) != std::string_view::npos ||
           kBlanks.find(value.back()) != std::string_view::npos;
}

std::string Braced(const std::string& value)
{
    // Appended step by step: GCC 12 warns falsely about "{" + temporary.
    std::string braced = "{";
    braced += WithClosingBracesDoubled(value);
    braced += '}';
    return braced;
}

// ODBC's and ADO's spellings of a true value.
bool IsYes(const std::string& value)
{
    return EqualNoCase(value, "yes") || EqualNoCase(value, "true") || value == "1";
}

std::optional<std::string> BraceRefusal(const char* what, const std::string& value)
{
    if (value.find('}') == std::string::npos)
        return std::nullopt;
    return std::string("the ") + what +
           " contains '}', which this driver cannot take without a data source; "
           "configure a data source";
}

bool ContainsNoCase(const std::string& text, std::string_view part)
{
    return LowerAscii(text).find(LowerAscii(part)) != std::string::npos;
}

}  // namespace

std::optional<std::map<std::string, std::string>> ParseConnectionString(const std::string& text)
{
    auto pairs = SplitPairs(text);
    if (!pairs)
        return std::nullopt;
    std::map<std::string, std::string> map;
    for (auto& [key, value] : *pairs)
        map[key] = std::move(value);
    return map;
}

std::optional<ConnectionTarget> ReadConnectionTarget(const std::string& text)
{
    const auto pairs = SplitPairs(text);
    if (!pairs)
        return std::nullopt;
    // Of the names for one thing, the one written last counts. Other keys
    // are not passed on, so the string cannot bring in attributes of its own.
    ConnectionTarget target;
    for (const auto& [key, value] : *pairs) {
        if (key == "data source" || key == "dsn")
            target.dataSource = value;
        else if (key == "catalog" || key == "initial catalog" || key == "database")
            target.database = value;
        else if (key == "server")
            target.server = value;
        else if (key == "trusted_connection")
            target.trusted = IsYes(value);
        else if (key == "integrated security")
            target.trusted = EqualNoCase(value, "sspi") || IsYes(value);
    }
    return target;
}

std::string ServerHost(const std::string& server)
{
    const auto hostEnd = server.find_first_of("\\,");
    const std::string host = Trimmed(std::string_view(server).substr(0, hostEnd));
    if (host.empty() || host == "." || EqualNoCase(host, "(local)"))
        return "localhost" +
               (hostEnd == std::string::npos ? std::string() : server.substr(hostEnd));
    return server;
}

std::string OdbcAttributeValue(const std::string& value)
{
    return NeedsBraces(value) ? Braced(value) : value;
}

std::string WithClosingBracesDoubled(const std::string& value)
{
    std::string doubled;
    doubled.reserve(value.size());
    for (char c : value) {
        doubled += c;
        if (c == '}')
            doubled += '}';
    }
    return doubled;
}

std::string DriverConnectString(const std::string& driver, const ConnectionTarget& target,
                                const std::string& userId, const std::string& password)
{
    // The driver's name is braced always, as is customary for DRIVER.
    std::string text = "DRIVER=" + Braced(driver) +
                       ";SERVER=" + OdbcAttributeValue(ServerHost(target.server)) + ";";
    if (!target.database.empty())
        text += "DATABASE=" + OdbcAttributeValue(target.database) + ";";
    if (target.trusted)
        return text + "Trusted_Connection=Yes;";
    text += "UID=" + OdbcAttributeValue(userId) + ";PWD=" + OdbcAttributeValue(password) + ";";
    return text;
}

std::string TrustedDataSourceConnectString(const std::string& dataSource)
{
    return "DSN=" + OdbcAttributeValue(dataSource) + ";Trusted_Connection=Yes;";
}

std::optional<std::string> TrustedDataSourceRefusal(const std::string& dataSource)
{
    if (dataSource.find('}') == std::string::npos)
        return std::nullopt;
    return std::string("the data source name contains '}', which cannot be given to the driver "
                       "for a trusted login; rename the data source");
}

std::optional<std::string> DriverConnectRefusal(const ConnectionTarget& target,
                                                const std::string& userId,
                                                const std::string& password)
{
    const std::pair<const char*, const std::string*> values[] = {
        {"password", &password},
        {"login", &userId},
        {"database", &target.database},
        {"server", &target.server}};
    // A trusted login sends neither login nor password.
    for (const auto& [what, value] : values) {
        if (target.trusted && (value == &password || value == &userId))
            continue;
        if (auto refusal = BraceRefusal(what, *value))
            return refusal;
    }
    return std::nullopt;
}

std::optional<std::string> FindSqlServerDriver(const std::vector<std::string>& installedDrivers)
{
    for (const std::string& driver : installedDrivers) {
        if (ContainsNoCase(driver, "FreeTDS") || ContainsNoCase(driver, "SQL Server"))
            return driver;
    }
    return std::nullopt;
}

std::optional<std::string> FindDataSource(const std::vector<std::string>& configured,
                                          const std::string& name)
{
    if (name.empty())
        return std::nullopt;
    for (const std::string& dataSource : configured) {
        if (EqualNoCase(dataSource, name))
            return dataSource;
    }
    return std::nullopt;
}

}  // namespace tolvane
