#include "database/ConnectionString.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tolvane {
namespace {

using Pairs = std::map<std::string, std::string>;

struct ParseCase {
    const char* text;
    std::optional<Pairs> pairs;
};

TEST(ParseConnectionStringTest, SplitsPairsAsTheProviderDoes)
{
    const ParseCase cases[] = {
        {"Server=(local); Data Source=Pubs; Catalog=Pubs;",
         Pairs{{"server", "(local)"}, {"data source", "Pubs"}, {"catalog", "Pubs"}}},
        {"  SERVER = db1 ;\tCatalog\t=\tx\t", Pairs{{"server", "db1"}, {"catalog", "x"}}},
        {"DATA SOURCE=a;data source=b", Pairs{{"data source", "b"}}},  // last one counts
        {"Catalog=a=b", Pairs{{"catalog", "a=b"}}},
        {"Catalog=;Server= ", Pairs{{"catalog", ""}, {"server", ""}}},
        {";; Server=x ;;", Pairs{{"server", "x"}}},
        {"Data Source=My  Data  Base", Pairs{{"data source", "My  Data  Base"}}},
        {"Data  Source=x", Pairs{{"data  source", "x"}}},
        {"", Pairs{}},
        {" ; ", Pairs{}},
        {"Server", std::nullopt},
        {"Server=x; junk ;", std::nullopt},
        {"=x", std::nullopt},
        {" =x;Server=y", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseConnectionString(c.text), c.pairs) << c.text;
}

TEST(ReadConnectionTargetTest, TakesDataSourceDatabaseAndServerUnderAllTheirNames)
{
    struct Case {
        const char* text;
        const char* dataSource;
        const char* database;
        const char* server;
    };
    const Case cases[] = {
        {"Server=(local); Data Source=Pubs; Catalog=Sales;", "Pubs", "Sales", "(local)"},
        {"DSN=Pubs;Initial Catalog=Sales", "Pubs", "Sales", ""},
        {"dsn=Pubs;DATABASE=Sales;server=db1", "Pubs", "Sales", "db1"},
        {"DSN=a; Data Source=b", "b", "", ""},
        {"Data Source=b; DSN=a", "a", "", ""},
        {"Database=a; Catalog=b; Initial Catalog=c", "", "c", ""},
        {"Initial Catalog=c; Database=a", "", "a", ""},
        {"UID=sa; PWD=secret; Driver={x}; Trusted_Connection=yes", "", "", ""},
    };
    for (const auto& c : cases) {
        const auto target = ReadConnectionTarget(c.text);
        ASSERT_TRUE(target) << c.text;
        EXPECT_EQ(target->dataSource, c.dataSource) << c.text;
        EXPECT_EQ(target->database, c.database) << c.text;
        EXPECT_EQ(target->server, c.server) << c.text;
    }
    EXPECT_FALSE(ReadConnectionTarget("Server=(local); Data Source=a;b; Catalog=a;b;"));
}

TEST(ServerHostTest, LocalNamesMeanLocalhost)
{
    const std::pair<const char*, const char*> cases[] = {
        {"(local)", "localhost"},
        {"(LOCAL)", "localhost"},
        {".", "localhost"},
        {"", "localhost"},
        {"(local)\\SQLEXPRESS", "localhost\\SQLEXPRESS"},
        {".\\INST", "localhost\\INST"},
        {"(local),1433", "localhost,1433"},
        {"localhost", "localhost"},
        {"db.example.org", "db.example.org"},
        {"10.0.0.5,1433", "10.0.0.5,1433"},
        {"(local)x", "(local)x"},
        {"..", ".."},
    };
    for (const auto& [server, host] : cases)
        EXPECT_EQ(ServerHost(server), host) << server;
}

TEST(OdbcAttributeValueTest, BracesEveryValueThatCouldEndOrChangeAnAttribute)
{
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"plain", "plain"},
        {"in side", "in side"},
        {"a;b", "{a;b}"},
        {"a{b", "{a{b}"},
        {"a}b", "{a}}b}"},
        {"a=b", "{a=b}"},
        {" lead", "{ lead}"},
        {"trail ", "{trail }"},
        {"\ttab", "{\ttab}"},
        {"}", "{}}}"},
        {"{", "{{}"},
        {"}}", "{}}}}}"},
        {"{x}", "{{x}}}"},
        {"p;w}d=x", "{p;w}}d=x}"},
        {";PWD=evil", "{;PWD=evil}"},
    };
    for (const auto& [value, written] : cases)
        EXPECT_EQ(OdbcAttributeValue(value), written) << value;
}

// Reads a connection string by the ODBC rule: a value is either braced
// (with "}}" for one "}") or runs to the next ";".
std::vector<std::pair<std::string, std::string>> ReadOdbcAttributes(const std::string& text)
{
    std::vector<std::pair<std::string, std::string>> attributes;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t equals = text.find('=', at);
        if (equals == std::string::npos) {
            ADD_FAILURE() << "attribute without '=' at " << at << " in " << text;
            break;
        }
        std::string key = text.substr(at, equals - at);
        std::string value;
        at = equals + 1;
        if (at < text.size() && text[at] == '{') {
            ++at;
            for (;;) {
                if (at >= text.size()) {
                    ADD_FAILURE() << "unclosed brace in " << text;
                    return attributes;
                }
                if (text[at] == '}') {
                    if (at + 1 < text.size() && text[at + 1] == '}') {
                        value += '}';
                        at += 2;
                        continue;
                    }
                    ++at;
                    break;
                }
                value += text[at++];
            }
            if (at < text.size() && text[at] != ';')
                ADD_FAILURE() << "text after a closing brace at " << at << " in " << text;
        } else {
            const std::size_t end = text.find(';', at);
            value = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
            at = end == std::string::npos ? text.size() : end;
        }
        attributes.emplace_back(std::move(key), std::move(value));
        if (at < text.size())
            ++at;  // the ";"
    }
    return attributes;
}

TEST(DriverConnectStringTest, AwkwardNamesAndPasswordsCannotAddOrChangeAnAttribute)
{
    const char* awkward[] = {"",       "plain",   "a;b",       "a}b",      "{a}",
                             "}",      "{",       "a=b",       " lead",    "trail ",
                             " both ", "p;w}d=x", ";PWD=evil", "}};UID=x", "x;DRIVER={y}",
                             "}{",     "==",      ";;",        "in side"};
    for (const char* value : awkward) {
        ConnectionTarget target{"ignored", value, value};
        const std::string text = DriverConnectString("FreeTDS", target, value, value);
        SCOPED_TRACE(text);
        EXPECT_EQ(text.back(), ';');
        std::vector<std::pair<std::string, std::string>> expected = {{"DRIVER", "FreeTDS"},
                                                                     {"SERVER", ServerHost(value)}};
        if (*value)
            expected.push_back({"DATABASE", value});
        expected.push_back({"UID", value});
        expected.push_back({"PWD", value});
        EXPECT_EQ(ReadOdbcAttributes(text), expected);
    }
}

TEST(DriverConnectStringTest, WritesTheMainWindowConnectionForTheDriver)
{
    const auto target = ReadConnectionTarget("Server=(local); Data Source=Pubs; Catalog=Pubs;");
    ASSERT_TRUE(target);
    EXPECT_EQ(DriverConnectString("FreeTDS", *target, "sa", "secret"),
              "DRIVER={FreeTDS};SERVER=localhost;DATABASE=Pubs;UID=sa;PWD=secret;");
    EXPECT_EQ(DriverConnectString("ODBC Driver 18 for SQL Server", *target, "", ""),
              "DRIVER={ODBC Driver 18 for SQL Server};SERVER=localhost;DATABASE=Pubs;UID=;PWD=;");
    EXPECT_EQ(DriverConnectString("Odd}Driver", ConnectionTarget{"", "", "db1"}, "u", "p"),
              "DRIVER={Odd}}Driver};SERVER=db1;UID=u;PWD=p;");
}

TEST(DriverConnectStringTest, TakesNothingButTheTargetFromTheConnectionString)
{
    const auto target = ReadConnectionTarget(
        "Server=db1; PWD=evil; UID=evil; Driver={Other}; Data Source=x; Catalog=Sales");
    ASSERT_TRUE(target);
    EXPECT_EQ(DriverConnectString("FreeTDS", *target, "me", "mine"),
              "DRIVER={FreeTDS};SERVER=db1;DATABASE=Sales;UID=me;PWD=mine;");
}

TEST(DriverConnectStringTest, ATrustedLoginSendsTheIntegratedLoginAndNoUserOrPassword)
{
    const struct {
        const char* text;
        bool trusted;
    } cases[] = {
        {"Server=db1; Trusted_Connection=Yes", true},  {"Server=db1; trusted_connection=true", true},
        {"Server=db1; Trusted_Connection=1", true},    {"Server=db1; Integrated Security=SSPI", true},
        {"Server=db1; Trusted_Connection=No", false},  {"Server=db1; Trusted_Connection=Yes; Trusted_Connection=no", false},
        {"Server=db1; Trusted_Connection=Yess", false}, {"Server=db1", false},
    };
    for (const auto& c : cases) {
        const auto target = ReadConnectionTarget(c.text);
        ASSERT_TRUE(target) << c.text;
        EXPECT_EQ(target->trusted, c.trusted) << c.text;
        // The login and password given are not sent: the driver uses the account that runs it.
        EXPECT_EQ(DriverConnectString("FreeTDS", *target, "me", "secret"),
                  c.trusted ? "DRIVER={FreeTDS};SERVER=db1;Trusted_Connection=Yes;"
                            : "DRIVER={FreeTDS};SERVER=db1;UID=me;PWD=secret;")
            << c.text;
    }
    ConnectionTarget trusted{"", "Pubs", "(local)\\SQLEXPRESS", true};
    EXPECT_EQ(DriverConnectString("ODBC Driver 18 for SQL Server", trusted, "", ""),
              "DRIVER={ODBC Driver 18 for SQL Server};SERVER=localhost\\SQLEXPRESS;DATABASE=Pubs;"
              "Trusted_Connection=Yes;");
    // A brace in the unsent login or password refuses nothing; in what is sent it still does.
    EXPECT_EQ(DriverConnectRefusal(trusted, "b}ob", "p}w"), std::nullopt);
    trusted.database = "Pu}bs";
    EXPECT_NE(DriverConnectRefusal(trusted, "", ""), std::nullopt);

    EXPECT_EQ(TrustedDataSourceConnectString("Sales"), "DSN=Sales;Trusted_Connection=Yes;");
    EXPECT_EQ(TrustedDataSourceConnectString("Sales;UID=sa"), "DSN={Sales;UID=sa};Trusted_Connection=Yes;");
    EXPECT_EQ(TrustedDataSourceRefusal("Sales"), std::nullopt);
    EXPECT_NE(TrustedDataSourceRefusal("Sa}les"), std::nullopt);
}

TEST(FindSqlServerDriverTest, TakesTheFirstDriverNamedForSqlServer)
{
    using Drivers = std::vector<std::string>;
    const std::pair<Drivers, std::optional<std::string>> cases[] = {
        {{"SQLite3", "FreeTDS"}, "FreeTDS"},
        {{"ODBC Driver 18 for SQL Server", "FreeTDS"}, "ODBC Driver 18 for SQL Server"},
        {{"PostgreSQL", "freetds driver"}, "freetds driver"},
        {{"My sql server driver"}, "My sql server driver"},
        {{"SQLite3", "PostgreSQL", "SQLServer"}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const auto& [drivers, found] : cases)
        EXPECT_EQ(FindSqlServerDriver(drivers), found) << testing::PrintToString(drivers);
}

TEST(FindDataSourceTest, MatchesTheNameWithoutRegardToCase)
{
    const std::vector<std::string> configured = {"Pubs", "SalesDb"};
    EXPECT_EQ(FindDataSource(configured, "salesdb"), "SalesDb");
    EXPECT_EQ(FindDataSource(configured, "Pubs"), "Pubs");
    EXPECT_EQ(FindDataSource(configured, "Pub"), std::nullopt);
    EXPECT_EQ(FindDataSource(configured, ""), std::nullopt);
    EXPECT_EQ(FindDataSource({}, "Pubs"), std::nullopt);
}

}  // namespace
}  // namespace tolvane
