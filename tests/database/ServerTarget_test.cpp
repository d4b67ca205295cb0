/*
 * Checks how a server target becomes what an ODBC driver is given: the parsed server name, the
 * order of the installed drivers, and the connection string, with a configuration section beside
 * it for FreeTDS. ParseServerName and BuildDriverRequest return a variant whose string alternative
 * is the reason for a refusal, so the tests check which alternative is held before they read it.
 * Target and Built supply the shared defaults: database Sales, login app, password pw and
 * mandatory encryption. Accepted connection strings are compared whole, so the order of the keys
 * counts too.
 */
#include "database/ServerTarget.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <variant>

namespace tolvane {
namespace {

// BuildDriverRequest is given only the driver's name to tell drivers apart, so these spellings
// decide which form of request the tests get.
constexpr const char* kFreeTds = "FreeTDS";
constexpr const char* kDriver18 = "ODBC Driver 18 for SQL Server";
constexpr const char* kDriver17 = "ODBC Driver 17 for SQL Server";

TEST(ServerNameTest, TakesTheFormsSqlcmdTakes)
{
    struct Case {
        const char* text;
        const char* host;
        const char* instance;
        int port;
    };
    // An empty instance and port 0 mean that none was given; the next test refuses a written port
    // 0, so the two cannot be confused. The port follows a comma, so the colons of fe80::1 stay
    // part of the host. Both (local) and a single dot become localhost.
    const Case cases[] = {
        {"sql01", "sql01", "", 0},
        {"sql01\\SALES", "sql01", "SALES", 0},
        {"sql01,1444", "sql01", "", 1444},
        {"tcp:sql01,1444", "sql01", "", 1444},
        {"sql01\\SALES,1444", "sql01", "SALES", 1444},
        {"(local)", "localhost", "", 0},
        {".\\SQLEXPRESS", "localhost", "SQLEXPRESS", 0},
        {"db.example.com", "db.example.com", "", 0},
        {"fe80::1", "fe80::1", "", 0},
    };
    for (const Case& c : cases) {
        const auto parsed = ParseServerName(c.text);
        // The message's std::get runs only when the check fails, which is when the string is held.
        // It must be an ASSERT, as the std::get<ServerName> below would throw on a refusal.
        ASSERT_TRUE(std::holds_alternative<ServerName>(parsed)) << c.text << ": " << std::get<std::string>(parsed);
        const ServerName& name = std::get<ServerName>(parsed);
        EXPECT_EQ(name.host, c.host) << c.text;
        EXPECT_EQ(name.instance, c.instance) << c.text;
        EXPECT_EQ(name.port, c.port) << c.text;
    }
}

TEST(ServerNameTest, RefusesWhatCouldChangeWhatIsSent)
{
    // The ports are missing, 0, one above 65535, or followed by letters. The instances are empty,
    // hold a space or #, or are 20 characters long. The rest is an empty name or characters with a
    // meaning further on: ";Port=1" would add an attribute to a connection string, and a line
    // break followed by "port = 1" would add a line to the FreeTDS section.
    const char* refused[] = {
        "",           "sql01,",        "sql01,0",        "sql01,65536",   "sql01,14x",
        "sql01\\",    "sql01\\SA LES", "sql01\\A#B",     "sql 01",        "sql01;Port=1",
        "sql01\nport = 1", "[x]",      "sql01\\TOOLONGINSTANCENAME1", "host}",
    };
    for (const char* text : refused)
        EXPECT_TRUE(std::holds_alternative<std::string>(ParseServerName(text))) << text;
}

TEST(ServerTargetTest, DriversNewestFirst)
{
    // Listed with FreeTDS first and 17 before 18, so keeping the installed order would fail.
    // Drivers for other databases are dropped, and FreeTDS comes after Microsoft's own drivers.
    const std::vector<std::string> installed = {"SQLite3", "FreeTDS", "ODBC Driver 17 for SQL Server",
                                                "ODBC Driver 18 for SQL Server", "PostgreSQL"};
    EXPECT_EQ(SqlServerDrivers(installed),
              (std::vector<std::string>{"ODBC Driver 18 for SQL Server", "ODBC Driver 17 for SQL Server",
                                        "FreeTDS"}));
    EXPECT_TRUE(SqlServerDrivers({"SQLite3"}).empty());
}

// Leaves the CA file, certificate trust and login mode at their defaults. With the default
// mandatory encryption FreeTDS refuses such a target, so FreeTDS cases add a CA file, trust the
// certificate or pass Optional.
ServerTarget Target(const std::string& server, Encryption encryption = Encryption::Mandatory)
{
    ServerTarget target;
    target.server = server;
    target.database = "Sales";
    target.encryption = encryption;
    return target;
}

// For cases that must be accepted. A refusal is recorded as a failure with its reason, and an
// empty request is returned, so the caller's own checks go on instead of std::get throwing.
DriverRequest Built(const ServerTarget& target, const std::string& driver, const std::string& password = "pw")
{
    auto built = BuildDriverRequest(target, driver, "app", password);
    if (auto* refusal = std::get_if<std::string>(&built)) {
        ADD_FAILURE() << target.server << " with " << driver << ": " << *refusal;
        return {};
    }
    return std::get<DriverRequest>(built);
}

class FreeTdsRequestTest : public ::testing::Test {
protected:
    // A folder of this test's own: tests of other processes run at the same moment.
    void SetUp() override
    {
        m_ca = (m_folder / "ca.pem").string();
        // A CA path must exist to be accepted, hence a real file; one header line is enough, as
        // the tests load no certificate from it. The unnamed stream closes at the end of the
        // statement, so the text is on disk before a test starts.
        std::ofstream(m_ca) << "-----BEGIN CERTIFICATE-----\n";
    }
    // Must stay above m_folder: members are initialized in the order they are declared, and
    // m_folder takes its path from this one.
    tolvane::test::TempDir m_dir;
    std::filesystem::path m_folder = m_dir.path();
    std::string m_ca;
};

TEST_F(FreeTdsRequestTest, TheSectionCarriesHostPortOrInstanceEncryptionAndTheCa)
{
    struct Case {
        const char* server;
        Encryption encryption;
        bool withCa;
        const char* section;
    };
    const std::string ca = "ca file = " + m_ca + "\n";
    // Mandatory encryption becomes "require" and Optional becomes "request". With neither port nor
    // instance, as for (local), port 1433 is written out; with an instance alone the port line is
    // left out. The mandatory cases carry a CA because FreeTDS is refused without one.
    const Case cases[] = {
        {"db1,1444", Encryption::Mandatory, true, "host = db1\nport = 1444\ntds version = 7.4\nencryption = require\n"},
        // FreeTDS takes an instance or a port, not both: the port counts.
        {"db1\\SALES,1444", Encryption::Mandatory, true,
         "host = db1\nport = 1444\ntds version = 7.4\nencryption = require\n"},
        {"db1\\SALES", Encryption::Optional, false, "host = db1\ninstance = SALES\ntds version = 7.4\nencryption = request\n"},
        {"(local)", Encryption::Optional, false, "host = localhost\nport = 1433\ntds version = 7.4\nencryption = request\n"},
    };
    for (const Case& c : cases) {
        ServerTarget target = Target(c.server, c.encryption);
        if (c.withCa)
            target.caFile = m_ca;
        const DriverRequest request = Built(target, kFreeTds);
        EXPECT_EQ(request.freetdsSection, c.section + (c.withCa ? ca : std::string())) << c.server;
        // The same string for every case: the server's details go into the section, and the string
        // refers to it only by SERVERNAME=tolvane.
        EXPECT_EQ(request.connectString, "DRIVER={FreeTDS};SERVERNAME=tolvane;DATABASE=Sales;UID=app;PWD=pw;")
            << c.server;
        EXPECT_EQ(request.freetdsSection.find("pw"), std::string::npos);
        EXPECT_TRUE(request.warning.empty());
    }
    // The word system is taken as a value of its own, not as a path, so no file has to exist for
    // it.
    ServerTarget system = Target("db1");
    system.caFile = "system";
    EXPECT_NE(Built(system, kFreeTds).freetdsSection.find("ca file = system\n"), std::string::npos);
}

TEST_F(FreeTdsRequestTest, ValuesThatWouldChangeTheStringAreQuoted)
{
    ServerTarget target = Target("db1,1444", Encryption::Optional);
    // Without braces this text would end the DATABASE value at the semicolon and add a second UID.
    // In braces it stays one value, and the { in the password needs no doubling; a } is refused,
    // as the next test shows.
    target.database = "Sales;UID=sa";
    const DriverRequest request = Built(target, kFreeTds, "p;w=1{");
    EXPECT_EQ(request.connectString,
              "DRIVER={FreeTDS};SERVERNAME=tolvane;DATABASE={Sales;UID=sa};UID=app;PWD={p;w=1{};");
}

TEST_F(FreeTdsRequestTest, RefusalsNameTheDriverAndTheReason)
{
    struct Case {
        const char* name;
        ServerTarget target;
        const char* password;
        const char* reason;
    };
    // Takes the target by value, so each case changes a copy and the shared one stays as it was.
    auto with = [](ServerTarget target, auto change) {
        change(target);
        return target;
    };
    const ServerTarget mandatory = Target("db1");
    const std::string badCaPath = (m_folder / "ca#1.pem").string();
    // The file is created so that the refusal comes from the # in its path and not from a missing
    // file.
    std::ofstream(badCaPath) << "x";
    // The first case is the plain target, refused for having no CA. Cases aimed at another reason
    // set m_ca where needed, so that the missing CA cannot be what refuses them.
    const Case cases[] = {
        {"mandatory without a CA", mandatory, "pw", "mandatory encryption needs --ca-file"},
        {"strict", with(mandatory, [&](ServerTarget& t) { t.encryption = Encryption::Strict; t.caFile = m_ca; }), "pw",
         "FreeTDS 1.3 has no TDS 8"},
        {"Entra login", with(mandatory, [&](ServerTarget& t) { t.caFile = m_ca; t.authentication = "ActiveDirectoryPassword"; }),
         "pw", "the driver FreeTDS has no login ActiveDirectoryPassword"},
        {"SQL password mode", with(mandatory, [&](ServerTarget& t) { t.caFile = m_ca; t.authentication = "SqlPassword"; }),
         "pw", "has no login SqlPassword"},
        {"a '}' in the password", with(mandatory, [&](ServerTarget& t) { t.caFile = m_ca; }), "p}w",
         "the password contains '}'"},
        {"a missing CA file", with(mandatory, [&](ServerTarget& t) { t.caFile = m_ca + ".missing"; }), "pw",
         "does not exist"},
        {"a CA path freetds.conf would cut", with(mandatory, [&](ServerTarget& t) { t.caFile = badCaPath; }), "pw",
         "FreeTDS's configuration cannot carry"},
        {"trust and a CA", with(mandatory, [&](ServerTarget& t) { t.caFile = m_ca; t.trustServerCertificate = true; }),
         "pw", "give one of them"},
        {"strict and trust", with(mandatory, [&](ServerTarget& t) { t.encryption = Encryption::Strict; t.trustServerCertificate = true; }),
         "pw", "does not go with --trust-server-certificate"},
        {"an unknown mode", with(mandatory, [&](ServerTarget& t) { t.caFile = m_ca; t.authentication = "Kerberos"; }), "pw",
         "is not one of the modes"},
        {"a server name with ';'", Target("db1;Port=2"), "pw", "--server db1;Port=2: "},
    };
    for (const Case& c : cases) {
        const auto built = BuildDriverRequest(c.target, kFreeTds, "app", c.password);
        ASSERT_TRUE(std::holds_alternative<std::string>(built)) << c.name;
        // Only a part of the reason is compared, so the wording around it may change.
        EXPECT_NE(std::get<std::string>(built).find(c.reason), std::string::npos)
            << c.name << ": " << std::get<std::string>(built);
    }
}

TEST(ServerTargetTest, TrustingAnyCertificateComesWithAWarning)
{
    // Mandatory encryption with no CA is accepted here because trusting the certificate takes the
    // CA's place. The request then has no "ca file" line and carries the warning, which is empty
    // in the FreeTDS cases above.
    ServerTarget target = Target("db1");
    target.trustServerCertificate = true;
    const DriverRequest request = Built(target, kFreeTds);
    EXPECT_EQ(request.freetdsSection.find("ca file"), std::string::npos);
    EXPECT_NE(request.warning.find("could pose as it"), std::string::npos);
}

TEST(MicrosoftRequestTest, MapsEncryptionAndLoginsToTheDriversKeys)
{
    struct Case {
        const char* name;
        const char* driver;
        ServerTarget target;
        const char* expected;
    };
    auto with = [](ServerTarget target, auto change) {
        change(target);
        return target;
    };
    const ServerTarget base = Target("sql01\\SALES");
    const ServerTarget optionalTrust =
        with(base, [](ServerTarget& t) { t.trustServerCertificate = true; t.encryption = Encryption::Optional; });
    // A port gives SERVER=tcp:host,port, an instance host\instance. The login decides the last
    // keys: managed identity keeps UID but drops PWD, although Built passes a password, and a
    // trusted connection has neither. The driver's version is read from its name in any letter
    // case, with a fraction as in 13.1, and the name goes into DRIVER as it was spelled.
    const Case cases[] = {
        {"mandatory", kDriver18, base,
         "DRIVER={ODBC Driver 18 for SQL Server};SERVER=sql01\\SALES;Encrypt=Mandatory;TrustServerCertificate=No;"
         "DATABASE=Sales;UID=app;PWD=pw;"},
        {"port, strict", kDriver18, Target("sql01,1444", Encryption::Strict),
         "DRIVER={ODBC Driver 18 for SQL Server};SERVER=tcp:sql01,1444;Encrypt=Strict;TrustServerCertificate=No;"
         "DATABASE=Sales;UID=app;PWD=pw;"},
        {"trust", kDriver18, optionalTrust,
         "DRIVER={ODBC Driver 18 for SQL Server};SERVER=sql01\\SALES;Encrypt=Optional;TrustServerCertificate=Yes;"
         "DATABASE=Sales;UID=app;PWD=pw;"},
        {"Entra password", kDriver18, with(base, [](ServerTarget& t) { t.authentication = "ActiveDirectoryPassword"; }),
         "DRIVER={ODBC Driver 18 for SQL Server};SERVER=sql01\\SALES;Encrypt=Mandatory;TrustServerCertificate=No;"
         "Authentication=ActiveDirectoryPassword;DATABASE=Sales;UID=app;PWD=pw;"},
        {"managed identity", kDriver18, with(base, [](ServerTarget& t) { t.authentication = "ActiveDirectoryMsi"; }),
         "DRIVER={ODBC Driver 18 for SQL Server};SERVER=sql01\\SALES;Encrypt=Mandatory;TrustServerCertificate=No;"
         "Authentication=ActiveDirectoryMsi;DATABASE=Sales;UID=app;"},
        {"trusted", kDriver18, with(base, [](ServerTarget& t) { t.trusted = true; }),
         "DRIVER={ODBC Driver 18 for SQL Server};SERVER=sql01\\SALES;Encrypt=Mandatory;TrustServerCertificate=No;"
         "DATABASE=Sales;Trusted_Connection=Yes;"},
        // Before Driver 18, Encrypt reads yes and no only.
        {"Driver 17, mandatory", kDriver17, base,
         "DRIVER={ODBC Driver 17 for SQL Server};SERVER=sql01\\SALES;Encrypt=yes;TrustServerCertificate=No;"
         "DATABASE=Sales;UID=app;PWD=pw;"},
        {"Driver 17, optional and trust", kDriver17, optionalTrust,
         "DRIVER={ODBC Driver 17 for SQL Server};SERVER=sql01\\SALES;Encrypt=no;TrustServerCertificate=Yes;"
         "DATABASE=Sales;UID=app;PWD=pw;"},
        {"Driver 13.1", "ODBC Driver 13.1 for SQL Server", base,
         "DRIVER={ODBC Driver 13.1 for SQL Server};SERVER=sql01\\SALES;Encrypt=yes;TrustServerCertificate=No;"
         "DATABASE=Sales;UID=app;PWD=pw;"},
        {"Driver 11, optional", "odbc driver 11 for sql server", with(base, [](ServerTarget& t) { t.encryption = Encryption::Optional; }),
         "DRIVER={odbc driver 11 for sql server};SERVER=sql01\\SALES;Encrypt=no;TrustServerCertificate=No;"
         "DATABASE=Sales;UID=app;PWD=pw;"},
        {"a driver after 18", "ODBC Driver 19 for SQL Server", base,
         "DRIVER={ODBC Driver 19 for SQL Server};SERVER=sql01\\SALES;Encrypt=Mandatory;TrustServerCertificate=No;"
         "DATABASE=Sales;UID=app;PWD=pw;"},
    };
    for (const Case& c : cases) {
        const DriverRequest request = Built(c.target, c.driver);
        EXPECT_EQ(request.connectString, c.expected) << c.name;
        // The Microsoft drivers get everything in the connection string, so there is no FreeTDS
        // section to write.
        EXPECT_TRUE(request.freetdsSection.empty()) << c.name;
    }
    // With these drivers "system" is accepted but adds no key: the string equals the one without a
    // CA. A path to a file is refused, as the last test shows.
    ServerTarget withCa = base;
    withCa.caFile = "system";
    EXPECT_EQ(Built(withCa, kDriver18).connectString, Built(base, kDriver18).connectString);
}

TEST(MicrosoftRequestTest, DriversBefore18RefuseStrictEncryption)
{
    // Strict is accepted for Driver 18 in the test above; for these it is a refusal that names the
    // driver, not a fall back to the weaker Encrypt=yes.
    for (const char* driver : {kDriver17, "ODBC Driver 13 for SQL Server", "ODBC Driver 11 for SQL Server"}) {
        const auto built = BuildDriverRequest(Target("sql01", Encryption::Strict), driver, "app", "pw");
        ASSERT_TRUE(std::holds_alternative<std::string>(built)) << driver;
        EXPECT_NE(std::get<std::string>(built).find("the driver " + std::string(driver) + " cannot encrypt strictly"),
                  std::string::npos)
            << std::get<std::string>(built);
    }
}

TEST(ServerTargetTest, ADriverNameThatCouldEndItsBracesIsRefused)
{
    // The name is written as DRIVER={...}, so its first } would close the value and SERVER=evil
    // would be read as an attribute. It is refused, not escaped by doubling.
    const auto built = BuildDriverRequest(Target("sql01"), "ODBC Driver 18 for SQL Server};SERVER=evil;{", "app", "pw");
    ASSERT_TRUE(std::holds_alternative<std::string>(built));
    EXPECT_NE(std::get<std::string>(built).find("'}'"), std::string::npos);
}

TEST(MicrosoftRequestTest, ACaFileIsRefusedAsTheDriverHasNoSuchKey)
{
    const tolvane::test::TempDir dir;
    const std::string file = (dir.path() / "ca.pem").string();
    // The file exists, so the refusal is about the driver having no key for it and not about a
    // missing path. The message must point to the value that does work, --ca-file system.
    std::ofstream(file) << "x";
    ServerTarget target = Target("sql01");
    target.caFile = file;
    const auto built = BuildDriverRequest(target, kDriver18, "app", "pw");
    ASSERT_TRUE(std::holds_alternative<std::string>(built));
    EXPECT_NE(std::get<std::string>(built).find("--ca-file system"), std::string::npos);
}

}  // namespace
}  // namespace tolvane
