#include "LiveCatalogue.h"

#include "catalogue/ProcedureList.h"
#include "catalogue/SortedNameList.h"

#include <chrono>
#include <fstream>

namespace tolvane::test {
namespace {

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

TEST(ConnectionFaults, AServerThatNeverAnswersEndsWithinTheLoginTimeout)
{
    EndpointOptions options;
    options.neverAnswer = true;
    TestEndpoint endpoint(FixturePath("sales.json"), options);
    MessageRecorder recorder;
    CADODatabase database;
    database.SetLoginTimeout(2);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(Connect(database, "Sales"));
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 10.0);
    EXPECT_EQ(recorder.messages.size(), 1u);
}

TEST(ConnectionFaults, ACommandThatTakesTooLongFailsAndTheListStaysDisabled)
{
    EndpointOptions options;
    options.delayMs = 2500;
    TestEndpoint endpoint(FixturePath("sales.json"), options);
    CADODatabase database;
    database.SetLoginTimeout(15);
    ASSERT_TRUE(Connect(database, "Sales"));
    database.SetCommandTimeout(1);
    SortedNameList box;
    const auto start = std::chrono::steady_clock::now();
    const ProcedureListResult result = LoadProcedureList(database, box);
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_FALSE(result.opened);
    EXPECT_FALSE(result.reachedEnd);
    EXPECT_LT(seconds, 2.4) << "the command did not time out";
}

}  // namespace
}  // namespace tolvane::test
