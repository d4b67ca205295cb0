#include "LiveCatalogue.h"

#include "catalogue/Connecting.h"
#include "catalogue/ProcedureList.h"
#include "catalogue/SortedNameList.h"

#include <chrono>
#include <fstream>

namespace tolvane::test {
namespace {

// Far beyond any timeout these tests set, and far below the server's silence.
constexpr double kGenerousSeconds = 60;

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool Mentions(const std::vector<ShownMessage>& messages, const std::string& text)
{
    for (const ShownMessage& m : messages) {
        if (m.text.find(text) != std::string::npos || m.caption.find(text) != std::string::npos)
            return true;
    }
    return false;
}

TEST(ConnectionFaults, AWrongPasswordIsReportedWithTheMaskOnly)
{
    TestEndpoint endpoint(FixturePath("sales.json"));
    MessageRecorder recorder;
    CADODatabase database;
    EXPECT_FALSE(Connect(database, "Sales", "wrong;pw}x"));
    EXPECT_FALSE(database.IsOpen());
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_EQ(recorder.messages[0].caption, "CADODatabase");
    EXPECT_NE(recorder.messages[0].text.find("UID       = app, "), std::string::npos);
    EXPECT_FALSE(Mentions(recorder.messages, "wrong;pw}x"));
    const std::string diagnostic = database.LastDiagnostic().ToString();
    EXPECT_NE(diagnostic.find("18456"), std::string::npos) << diagnostic;
    EXPECT_EQ(diagnostic.find("wrong;pw}x"), std::string::npos);
}

TEST(ConnectionFaults, AnUnknownDatabaseIsRefused)
{
    TestEndpoint endpoint(FixturePath("sales.json"));
    // A data source whose database the server does not have.
    std::ofstream(endpoint.ConfigDir() + "/odbc.ini", std::ios::app)
        << "\n[Nowhere]\nDriver = FreeTDS\nServer = 127.0.0.1\nPort = " << endpoint.Port()
        << "\nTDS_Version = 7.4\nDatabase = Nowhere\n";
    MessageRecorder recorder;
    CADODatabase database;
    EXPECT_FALSE(Connect(database, "Nowhere"));
    EXPECT_EQ(recorder.messages.size(), 1u);
    EXPECT_NE(database.LastDiagnostic().ToString().find("Cannot open database \"Nowhere\""), std::string::npos)
        << database.LastDiagnostic().ToString();
}

TEST(ConnectionFaults, AServerThatNeverAnswersEndsInTheLoginTimeout)
{
    EndpointOptions options;
    options.neverAnswer = true;
    TestEndpoint endpoint(FixturePath("sales.json"), options);
    MessageRecorder recorder;
    CADODatabase database;
    database.SetLoginTimeout(2);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(Connect(database, "Sales"));
    EXPECT_LT(SecondsSince(start), kGenerousSeconds) << "the login did not time out";
    EXPECT_EQ(database.LastDiagnostic().sqlState, "HYT00") << database.LastDiagnostic().ToString();
    EXPECT_EQ(recorder.messages.size(), 1u);
}

TEST(ConnectionFaults, ACommandThatTakesTooLongFailsAndTheListStaysDisabled)
{
    // The server answers no command for far longer than the test waits, so only the
    // command timeout (and the cancel it sends) can end the listing.
    EndpointOptions options;
    options.latencyMs = 600000;
    TestEndpoint endpoint(FixturePath("sales.json"), options);
    CADODatabase database;
    database.SetLoginTimeout(15);
    ASSERT_TRUE(Connect(database, "Sales"));
    database.SetCommandTimeout(1);
    SortedNameList box;
    const auto start = std::chrono::steady_clock::now();
    const ProcedureListResult result = LoadProcedureList(database, box);
    EXPECT_LT(SecondsSince(start), kGenerousSeconds) << "the command did not time out";
    EXPECT_FALSE(result.opened);
    EXPECT_FALSE(result.reachedEnd);
    EXPECT_EQ(database.LastDiagnostic().sqlState, "HYT00") << database.LastDiagnostic().ToString();
    // The caller gets the reason with the result.
    ASSERT_TRUE(result.failure.has_value());
    EXPECT_EQ(result.failure->diagnostic.sqlState, "HYT00");
}

// Above the database layer a failed open is a value: its text and reason,
// the password in neither, and no box raised anywhere.
TEST(ConnectionFaults, TheCatalogueGetsEachFailedOpenAsAValueAndNoBox)
{
    TestEndpoint endpoint(FixturePath("sales.json"));
    ConnectionRoute byDataSource;
    byDataSource.connectionString = ConnectionStringFor("Sales");
    ConnectionRoute refused;
    refused.server = ServerTarget{};
    refused.server->server = "db.example;{x}";
    refused.request = std::string("the certificate authority file is missing");
    struct Case {
        const char* name;
        const ConnectionRoute& route;
        const char* password;
        const char* inText;
        const char* inDiagnostic;
    } cases[] = {
        {"a wrong password", byDataSource, "wrong;pw}x", "UID       = app, ", "18456"},
        {"a request that could not be made", refused, "wrong;pw}x", "DB       = Server=db.example;{x}, ",
         "the certificate authority file is missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageRecorder recorder;
        CADODatabase database;
        const std::optional<CatalogueError> failure = OpenConnection(database, c.route, kLogin, c.password);
        ASSERT_TRUE(failure.has_value());
        EXPECT_FALSE(database.IsOpen());
        EXPECT_TRUE(recorder.messages.empty());
        EXPECT_EQ(failure->text.rfind("Error opening DB: ", 0), 0u) << failure->text;
        EXPECT_NE(failure->text.find(c.inText), std::string::npos) << failure->text;
        EXPECT_NE(failure->diagnostic.ToString().find(c.inDiagnostic), std::string::npos)
            << failure->diagnostic.ToString();
        for (const std::string& said : {failure->text, failure->diagnostic.ToString()})
            EXPECT_EQ(said.find(c.password), std::string::npos) << said;
        // No advice by a data source, nor for a request never sent.
        EXPECT_EQ(OpenFailureAdvice(c.route, *failure), "");
    }
    MessageRecorder recorder;
    CADODatabase database;
    EXPECT_FALSE(OpenConnection(database, byDataSource, kLogin, kPassword).has_value());
    EXPECT_TRUE(database.IsOpen());
    EXPECT_TRUE(recorder.messages.empty());
}

}  // namespace
}  // namespace tolvane::test
