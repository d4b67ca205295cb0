#include "database/AdoDatabase.h"
#include "database/AdoRecordset.h"
#include "MessageCapture.h"
#include "OdbcTestSetup.h"
#include "support/TempDir.h"
#include "support/TestEndpoint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace tolvane {
namespace {

using test::CallsNamed;
using test::MainWindowConnectionString;
using test::OdbcTestSetup;

std::string OpenErrorText(const std::string& connectionString, const std::string& userId,
                          const std::string& provider, const std::string& cause = "")
{
    return "Error opening DB: " + cause + "\nDB       = " + connectionString + ", \nUID       = " + userId +
           ", \nPWD      = *****, \nProvider = " + provider;
}

// Runs a command that returns no rows; true when it ran.
bool RunCommand(CADODatabase& database, const std::string& command)
{
    CADORecordset recordset(&database, 500);
    return recordset.Open(command);
}

std::string FirstField(CADODatabase& database, const std::string& query)
{
    CADORecordset recordset(&database, 500);
    std::string text = "<not read>";
    if (recordset.Open(query))
        recordset.GetFieldTextAt(0, text);
    return text;
}

class AdoDatabaseTest : public ::testing::Test {
protected:
    const OdbcTestSetup& setup = OdbcTestSetup::Get();
    test::MessageCapture messages;
};

TEST_F(AdoDatabaseTest, ListsTheUserAndSystemDataSources)
{
    const auto names = ListOdbcDataSources();
    for (const char* name :
         {test::kSystemDataSource, test::kUserDataSource, test::kSilentDataSource})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
}

TEST_F(AdoDatabaseTest, ConnectsToADataSourceWithSeparateNamesAndTheDatabaseAsCatalog)
{
    CADODatabase database;
    const auto mark = setup.TraceMark();
    ASSERT_TRUE(
        database.Open(MainWindowConnectionString(test::kSystemDataSource), "", "", "MSDASQL", 2));
    EXPECT_TRUE(database.IsOpen());
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(FirstField(database, "select 40 + 2"), "42");

    const auto calls = setup.CallsSince(mark);
    const auto connects = CallsNamed(calls, "SQLConnectW");
    ASSERT_EQ(connects.size(), 1u);
    EXPECT_EQ(connects[0].entry.at("Server Name"), "[TolvaneSystem][length = 13]");
    // Empty strings, not missing values.
    EXPECT_EQ(connects[0].entry.at("User Name"), "[][length = 0]");
    EXPECT_EQ(connects[0].entry.at("Authentication"), "[][length = 0]");
    EXPECT_TRUE(CallsNamed(calls, "SQLDriverConnectW").empty());

    // The catalog and the timeouts are set before the connect.
    std::map<std::string, std::map<std::string, std::string>> before;
    for (const auto& call : calls) {
        if (call.function == "SQLConnectW")
            break;
        if (call.function.rfind("SQLSetConnectAttr", 0) == 0)
            before[call.entry.at("Attribute")] = call.entry;
    }
    ASSERT_EQ(before.count("SQL_ATTR_CURRENT_CATALOG"), 1u);
    EXPECT_EQ(before["SQL_ATTR_CURRENT_CATALOG"]["StrLen"], "-3");      // wide, zero-ended
    EXPECT_EQ(before["SQL_ATTR_LOGIN_TIMEOUT"]["Value"], "0xf");        // 15 s
    EXPECT_EQ(before["SQL_ATTR_CONNECTION_TIMEOUT"]["Value"], "0x1e");  // 30 s
}

TEST_F(AdoDatabaseTest, ConnectsToAUserDataSourceNamedInAnyCase)
{
    CADODatabase database;
    const auto mark = setup.TraceMark();
    ASSERT_TRUE(
        database.Open("Server=elsewhere; DSN=tolvaneuser", "reader", "p;w}d=x", "msdasql", 2));
    ASSERT_TRUE(RunCommand(database, "create table if not exists marker(name text)"));
    EXPECT_GT(std::filesystem::file_size(setup.userDatabase), 0u);

    const auto connects = CallsNamed(setup.CallsSince(mark), "SQLConnectW");
    ASSERT_EQ(connects.size(), 1u);
    EXPECT_EQ(connects[0].entry.at("Server Name"), "[TolvaneUser][length = 11]");
    EXPECT_EQ(connects[0].entry.at("User Name"), "[reader][length = 6]");
    // The password as typed: seven characters (the trace masks them).
    EXPECT_EQ(connects[0].entry.at("Authentication"), "[*******][length = 7]");
}

// The driver's integrated login on both roads: the data source by name in a
// connection string (SQLConnect takes no attributes), or the driver's string.
TEST_F(AdoDatabaseTest, ATrustedLoginSendsTrustedConnectionAndNoUserOrPassword)
{
    {
        CADODatabase database;
        const auto mark = setup.TraceMark();
        ASSERT_TRUE(database.Open(MainWindowConnectionString(test::kSystemDataSource) + " Trusted_Connection=Yes;", "", "", "MSDASQL", 2));
        EXPECT_EQ(FirstField(database, "select 40 + 2"), "42");
        const auto calls = setup.CallsSince(mark);
        EXPECT_TRUE(CallsNamed(calls, "SQLConnectW").empty());
        const auto connects = CallsNamed(calls, "SQLDriverConnectW");
        ASSERT_EQ(connects.size(), 1u);
        EXPECT_EQ(connects[0].entry.at("Str In"), "[DSN=TolvaneSystem;Trusted_Connection=Yes;][length = 41]");
    }
    const std::string file = (setup.folder / "trusted.db").string();
    CADODatabase database;
    const auto mark = setup.TraceMark();
    ASSERT_TRUE(database.Open(MainWindowConnectionString(file) + " Trusted_Connection=Yes;", "login-not-sent", "password-not-sent", "MSDASQL", 2));
    const auto connects = CallsNamed(setup.CallsSince(mark), "SQLDriverConnectW");
    ASSERT_EQ(connects.size(), 1u);
    const std::string sent = "DRIVER={SQL Server Test (SQLite)};SERVER=localhost;DATABASE=" + file +
                             ";Trusted_Connection=Yes;";
    EXPECT_EQ(connects[0].entry.at("Str In"), "[" + sent + "][length = " + std::to_string(sent.size()) + "]");
    // Neither reached the driver manager.
    const std::string trace = test::ReadFile(setup.trace);
    EXPECT_EQ(trace.find("password-not-sent"), std::string::npos);
    EXPECT_EQ(trace.find("login-not-sent"), std::string::npos);
}

TEST_F(AdoDatabaseTest, WithoutADataSourceConnectsThroughTheSqlServerDriver)
{
    const std::string file = (setup.folder / "road.db").string();
    CADODatabase database;
    const auto mark = setup.TraceMark();
    ASSERT_TRUE(database.Open(MainWindowConnectionString(file), "", "", "MSDASQL", 2));
    ASSERT_TRUE(RunCommand(database, "create table road(x integer)"));
    EXPECT_TRUE(std::filesystem::exists(file));

    const auto connects = CallsNamed(setup.CallsSince(mark), "SQLDriverConnectW");
    ASSERT_EQ(connects.size(), 1u);
    // The trace hides the password's value itself.
    EXPECT_EQ(
        connects[0].entry.at("Str In").rfind("[DRIVER={SQL Server Test (SQLite)};SERVER=localhost;"
                                             "DATABASE=" +
                                                 file + ";UID=;PWD=",
                                             0),
        0u)
        << connects[0].entry.at("Str In");
}

TEST_F(AdoDatabaseTest, MissingDataSourceShowsTheOpenErrorWithTheMaskAndStaysClosed)
{
    // Not configured, so the driver road: a database file that cannot be made.
    const std::string name = "/nonexistent-tolvane-folder/NoSuchDb";
    const std::string connection = MainWindowConnectionString(name);
    CADODatabase database;
    for (const char* password : {"Sup3r}Secret=x", "other"}) {
        messages.shown.clear();
        EXPECT_FALSE(database.Open(connection, "bob", password, "MSDASQL", 2));
        EXPECT_FALSE(database.IsOpen());
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].caption, "CADODatabase");
        EXPECT_EQ(messages.shown[0].style, 0x10u);
        // The same text whatever the password.
        EXPECT_EQ(messages.shown[0].text, OpenErrorText(connection, "bob", "MSDASQL"));
        EXPECT_FALSE(database.LastDiagnostic().Empty());
        EXPECT_EQ(database.LastDiagnostic().ToString().find(password), std::string::npos);
        // The box says what it is and carries the reason, so no one reads it off the text.
        EXPECT_EQ(messages.shown[0].kind, DatabaseMessage::Kind::OpenError);
        EXPECT_EQ(messages.shown[0].diagnostic, database.LastDiagnostic().ToString());
    }
    // A later open on the same object still works.
    messages.shown.clear();
    EXPECT_TRUE(
        database.Open(MainWindowConnectionString(test::kSystemDataSource), "", "", "MSDASQL", 2));
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(AdoDatabaseTest, ConnectGivesTheFailureOpenWouldShowAndShowsNothing)
{
    const std::string connection = MainWindowConnectionString("/nonexistent-tolvane-folder/NoSuchDb");
    CADODatabase database;
    const std::optional<OpenFailure> failure = database.Connect(connection, "bob", "Sup3r}Secret=x", "MSDASQL", 2);
    ASSERT_TRUE(failure.has_value());
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(failure->text, OpenErrorText(connection, "bob", "MSDASQL"));
    EXPECT_FALSE(failure->diagnostic.Empty());
    EXPECT_EQ(failure->diagnostic.ToString().find("Sup3r}Secret=x"), std::string::npos);

    // Open shows that very failure, as its box.
    EXPECT_FALSE(database.Open(connection, "bob", "Sup3r}Secret=x", "MSDASQL", 2));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, failure->text);
    EXPECT_EQ(messages.shown[0].diagnostic, failure->diagnostic.ToString());

    messages.shown.clear();
    EXPECT_FALSE(database.Connect(MainWindowConnectionString(test::kSystemDataSource), "", "", "MSDASQL", 2));
    EXPECT_TRUE(database.IsOpen());
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(AdoDatabaseTest, AConstructionThatTakesItsFailureShowsNothing)
{
    std::optional<std::string> failure = "not cleared";
    CADODatabase database(failure);
    EXPECT_FALSE(failure.has_value());
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_FALSE(database.Connect(MainWindowConnectionString(test::kSystemDataSource), "", "", "MSDASQL", 2));
}

TEST_F(AdoDatabaseTest, ClosingBraceWithoutADataSourceIsRefusedBeforeConnecting)
{
    const std::string file = (setup.folder / "braces.db").string();
    const std::string refusal =
        " contains '}', which this driver cannot take without a data source; configure a data "
        "source";
    struct Case {
        const char* name;
        std::string connection;
        std::string login;
        std::string password;
        std::string message;
    };
    const Case cases[] = {
        {"password", MainWindowConnectionString(file), "bob", "pa}}ss", "the password" + refusal},
        {"password ending in a brace", MainWindowConnectionString(file), "bob", "x};UID=sa",
         "the password" + refusal},
        {"login", MainWindowConnectionString(file), "b}ob", "secret", "the login" + refusal},
        {"database", MainWindowConnectionString(file + "}"), "bob", "secret",
         "the database" + refusal},
    };
    for (const auto& c : cases) {
        messages.shown.clear();
        CADODatabase database;
        const auto mark = setup.TraceMark();
        EXPECT_FALSE(database.Open(c.connection, c.login, c.password, "MSDASQL", 2)) << c.name;
        EXPECT_FALSE(database.IsOpen()) << c.name;
        EXPECT_TRUE(CallsNamed(setup.CallsSince(mark), "SQLDriverConnectW").empty()) << c.name;
        ASSERT_EQ(messages.shown.size(), 1u) << c.name;
        EXPECT_EQ(messages.shown[0].text, OpenErrorText(c.connection, c.login, "MSDASQL"))
            << c.name;
        EXPECT_EQ(database.LastDiagnostic().message, c.message) << c.name;
        EXPECT_EQ(database.LastDiagnostic().ToString().find(c.password), std::string::npos)
            << c.name;
    }
    EXPECT_FALSE(std::filesystem::exists(file));
}

// Through a data source the names and the password go as separate
// arguments, so a "}" reaches the server as typed.
TEST(AdoDatabaseServerTest, ClosingBraceThroughADataSourceReachesTheServerAsTyped)
{
    test::TestEndpoint endpoint(test::FixturePath("owners.json"));
    test::MessageCapture messages;
    const std::string connection = MainWindowConnectionString("Owners");
    const std::string password = "s3cret;{x}";  // the fixture's
    {
        CADODatabase database;
        EXPECT_TRUE(database.Open(connection, "app", password, "MSDASQL", 2))
            << database.LastDiagnostic().ToString();
        EXPECT_TRUE(messages.shown.empty());
    }
    CADODatabase database;
    EXPECT_FALSE(database.Open(connection, "ap}p", password, "MSDASQL", 2));
    const std::string diagnostic = database.LastDiagnostic().ToString();
    EXPECT_NE(diagnostic.find("Login failed for user 'ap}p'."), std::string::npos) << diagnostic;
    EXPECT_EQ(diagnostic.find(password), std::string::npos) << diagnostic;
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text.find(password), std::string::npos);
    EXPECT_EQ(messages.shown[0].text, OpenErrorText(connection, "ap}p", "MSDASQL",
                                                    "login refused (wrong login or password, "
                                                    "or no access)"));
}

TEST_F(AdoDatabaseTest, OtherProviderIsRefusedWithoutAnyConnectAttempt)
{
    CADODatabase database;
    const std::string connection = MainWindowConnectionString(test::kSystemDataSource);
    const auto mark = setup.TraceMark();
    EXPECT_FALSE(database.Open(connection, "sa", "pw", "SQLOLEDB", 2));
    EXPECT_FALSE(database.IsOpen());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, OpenErrorText(connection, "sa", "SQLOLEDB"));
    const auto calls = setup.CallsSince(mark);
    EXPECT_TRUE(CallsNamed(calls, "SQLConnectW").empty());
    EXPECT_TRUE(CallsNamed(calls, "SQLDriverConnectW").empty());
}

TEST_F(AdoDatabaseTest, MalformedConnectionStringIsAnOpenError)
{
    CADODatabase database;
    const std::string connection = "Server=(local); Data Source=a;b; Catalog=a;b;";
    EXPECT_FALSE(database.Open(connection, "sa", "", "MSDASQL", 2));
    EXPECT_FALSE(database.IsOpen());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, OpenErrorText(connection, "sa", "MSDASQL"));
}

TEST_F(AdoDatabaseTest, OpenOnAnOpenConnectionFailsAndKeepsItOpen)
{
    CADODatabase database;
    ASSERT_TRUE(
        database.Open(MainWindowConnectionString(test::kSystemDataSource), "", "", "MSDASQL", 2));
    EXPECT_FALSE(
        database.Open(MainWindowConnectionString(test::kUserDataSource), "", "", "MSDASQL", 2));
    EXPECT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(database.IsOpen());
    EXPECT_EQ(FirstField(database, "select 1"), "1");
}

TEST_F(AdoDatabaseTest, BadCursorLocationFailsAfterTheConnectionOpened)
{
    CADODatabase database;
    const std::string connection = MainWindowConnectionString(test::kSystemDataSource);
    EXPECT_FALSE(database.Open(connection, "", "", "MSDASQL", 7));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, OpenErrorText(connection, "", "MSDASQL"));
    EXPECT_TRUE(database.IsOpen());
}

TEST_F(AdoDatabaseTest, ServerThatNeverAnswersEndsInTheLoginTimeout)
{
    CADODatabase database;
    database.SetLoginTimeout(1);
    const std::string connection = MainWindowConnectionString(test::kSilentDataSource);
    EXPECT_FALSE(database.Open(connection, "sa", "secret", "MSDASQL", 2));
    EXPECT_FALSE(database.IsOpen());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text,
              OpenErrorText(connection, "sa", "MSDASQL", "the login timed out"));
    EXPECT_EQ(database.LastDiagnostic().sqlState, "HYT00") << database.LastDiagnostic().ToString();
}

TEST_F(AdoDatabaseTest, ServerThatRefusesTheConnectionDidNotAnswer)
{
    CADODatabase database;
    const std::string connection = MainWindowConnectionString(test::kClosedDataSource);
    EXPECT_FALSE(database.Open(connection, "sa", "secret", "MSDASQL", 2));
    EXPECT_FALSE(database.IsOpen());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text,
              OpenErrorText(connection, "sa", "MSDASQL", "the server did not answer"))
        << database.LastDiagnostic().ToString();
}

TEST_F(AdoDatabaseTest, ActionsOnAClosedConnectionFailSilentlyExceptThoseNamingNone)
{
    CADODatabase database;
    const std::pair<int, bool> cases[] = {{dbClose, false},
                                          {dbBeginTrans, false},
                                          {dbCommitTrans, false},
                                          {dbRollbackTrans, false},
                                          {4, true},
                                          {-1, true},
                                          {1000, true}};
    for (const auto& [action, result] : cases)
        EXPECT_EQ(database.DoAction(action), result) << action;
    EXPECT_TRUE(messages.shown.empty());
}

class TransactionTest : public AdoDatabaseTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(database.Open(MainWindowConnectionString(test::kSystemDataSource), "", "",
                                  "MSDASQL", 2));
        ASSERT_TRUE(RunCommand(database, "drop table if exists ledger"));
        ASSERT_TRUE(RunCommand(database, "create table ledger(entry integer)"));
    }
    std::string Rows() { return FirstField(database, "select count(*) from ledger"); }

    CADODatabase database;
};

TEST_F(TransactionTest, CommitOrRollbackWithoutABegunTransactionGivesFalse)
{
    EXPECT_FALSE(database.DoAction(dbCommitTrans));
    EXPECT_FALSE(database.DoAction(dbRollbackTrans));
    ASSERT_TRUE(database.DoAction(dbBeginTrans));
    EXPECT_FALSE(database.DoAction(dbBeginTrans));  // no nesting
    EXPECT_TRUE(database.DoAction(dbCommitTrans));
    EXPECT_FALSE(database.DoAction(dbCommitTrans));
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(TransactionTest, RollbackUndoesAndCommitKeeps)
{
    ASSERT_TRUE(database.DoAction(dbBeginTrans));
    ASSERT_TRUE(RunCommand(database, "insert into ledger values (1)"));
    EXPECT_EQ(Rows(), "1");
    ASSERT_TRUE(database.DoAction(dbRollbackTrans));
    EXPECT_EQ(Rows(), "0");

    ASSERT_TRUE(database.DoAction(dbBeginTrans));
    ASSERT_TRUE(RunCommand(database, "insert into ledger values (2)"));
    ASSERT_TRUE(database.DoAction(dbCommitTrans));
    // Autocommit again: this one stays without a commit.
    ASSERT_TRUE(RunCommand(database, "insert into ledger values (3)"));
    EXPECT_TRUE(database.DoAction(dbClose));

    CADODatabase other;
    ASSERT_TRUE(
        other.Open(MainWindowConnectionString(test::kSystemDataSource), "", "", "MSDASQL", 2));
    EXPECT_EQ(FirstField(other, "select group_concat(entry) from ledger"), "2,3");
}

TEST_F(TransactionTest, CloseRefusesWhileATransactionIsBegun)
{
    ASSERT_TRUE(database.DoAction(dbBeginTrans));
    EXPECT_FALSE(database.DoAction(dbClose));
    EXPECT_TRUE(database.IsOpen());
    EXPECT_TRUE(database.DoAction(dbRollbackTrans));
    EXPECT_TRUE(database.DoAction(dbClose));
    EXPECT_FALSE(database.IsOpen());
    EXPECT_FALSE(database.DoAction(dbClose));
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(TransactionTest, DestroyingAnOpenConnectionRollsBackClosesAndFrees)
{
    std::uintmax_t mark = 0;
    {
        CADODatabase doomed;
        ASSERT_TRUE(
            doomed.Open(MainWindowConnectionString(test::kSystemDataSource), "", "", "MSDASQL", 2));
        ASSERT_TRUE(doomed.DoAction(dbBeginTrans));
        ASSERT_TRUE(RunCommand(doomed, "insert into ledger values (9)"));
        mark = setup.TraceMark();
    }
    EXPECT_EQ(Rows(), "0");
    EXPECT_TRUE(messages.shown.empty());

    // Closed, then the connection handle and the environment freed, in that order.
    std::vector<std::string> ends;
    for (const auto& call : setup.CallsSince(mark)) {
        if (call.function == "SQLDisconnect")
            ends.push_back("disconnect");
        else if (call.function == "SQLFreeHandle" && call.entry.at("Handle Type") != "3")
            ends.push_back("free " + call.entry.at("Handle Type"));
    }
    const std::vector<std::string> expected = {"disconnect", "free 2", "free 1"};
    EXPECT_EQ(ends, expected);
}

TEST_F(AdoDatabaseTest, WithoutAConnectionObjectEveryOperationFails)
{
    CADODatabase database;
    database.m_pConnection.reset();
    EXPECT_FALSE(database.IsOpen());
    EXPECT_FALSE(database.DoAction(dbClose));
    EXPECT_TRUE(database.DoAction(4));
    EXPECT_TRUE(messages.shown.empty());
    const std::string connection = MainWindowConnectionString(test::kSystemDataSource);
    EXPECT_FALSE(database.Open(connection, "sa", "pw", "MSDASQL", 2));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, OpenErrorText(connection, "sa", "MSDASQL"));
}

}  // namespace
}  // namespace tolvane
