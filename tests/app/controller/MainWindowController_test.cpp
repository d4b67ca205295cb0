// The main window's behaviour without a toolkit: the controller driven
// through a fake face against a catalogue in memory.
#include "FakeCatalogue.h"
#include "FakeFace.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace tolvane {
namespace {

using namespace main_controls;
using test::FakeServer;

const std::string kDots = "\xE2\x80\xA6";
const std::string kDash = " \xE2\x80\x94 ";
const std::string kConnected = "Connected to Sales, database Sales: 3 procedures.";

ProcedureDescription Described(const std::string& name, int resultColumns)
{
    ProcedureDescription description;
    description.procedure.name = name;
    description.parameters.push_back({"@RETURN_VALUE", Direction::ReturnValue, "int", ListedSize::Of(4), odbc::kInteger});
    description.parameters.push_back({"@Id", Direction::Input, "int", ListedSize::Of(4), odbc::kInteger});
    for (int column = 0; column < resultColumns; ++column)
        description.resultColumns.push_back({"C" + std::to_string(column), "adInteger", ListedSize::Of(4)});
    return description;
}

// Sales: GetCustomer (no result set), ListOrders (2 columns), and Broken,
// whose description fails.
std::shared_ptr<FakeServer> SalesServer()
{
    auto server = std::make_shared<FakeServer>();
    FakeServer::Source& sales = server->sources["Sales"];
    sales.procedures = {{"dbo", "GetCustomer"}, {"dbo", "ListOrders"}, {"dbo", "Broken"}};
    sales.descriptions["GetCustomer"] = Described("GetCustomer", 0);
    sales.descriptions["ListOrders"] = Described("ListOrders", 2);
    return server;
}

struct FakeWindow : test::Window {
    std::shared_ptr<FakeServer> server;
    explicit FakeWindow(std::shared_ptr<FakeServer> s = SalesServer())
        : test::Window(std::make_unique<test::FakeCatalogue>(s)), server(std::move(s))
    {
    }
    // Connected to Sales, the procedures listed.
    void Connect()
    {
        StartConnect();
        ASSERT_TRUE(face.Settle());
        ASSERT_EQ(face.texts[kStatus], kConnected);
    }
};

TEST(MainWindowControllerTest, ThePickedProcedureSaysHowItsDescriptionWent)
{
    FakeWindow window;
    window.Connect();
    EXPECT_EQ(window.server->passwords, (std::vector<std::string>{"s3cret;{x}"}));
    EXPECT_EQ(window.controller->Settings().connection.m_strPassword, "s3cret;{x}");

    struct Case {
        const char* procedure;
        int parameters;
        std::string status;
    };
    const Case cases[] = {
        {"GetCustomer", 2, kConnected + kDash + "GetCustomer: no result set"},
        {"ListOrders", 2, kConnected + kDash + "ListOrders: 2 result columns"},
        {"Broken", 0, kConnected + kDash + "Broken: description failed: sp_sproc_columns failed: [fake] no such procedure"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(window.face.Pick(kProcedure, c.procedure)) << c.procedure;
        EXPECT_EQ(window.face.texts[kStatus], "Describing " + std::string(c.procedure) + " " + kDots);
        ASSERT_TRUE(window.face.Settle());
        EXPECT_EQ(window.controller->ParameterRows().GetItemCount(), c.parameters) << c.procedure;
        EXPECT_EQ(window.face.texts[kStatus], c.status);
    }
    // A failed description is said in the status line, never in a box.
    EXPECT_TRUE(window.face.messages.empty());
}

TEST(MainWindowControllerTest, ResultColumnsTheServerCouldNotDetermineSayWhy)
{
    auto server = SalesServer();
    ProcedureDescription& unknown = server->sources["Sales"].descriptions["ListOrders"];
    unknown.resultColumns.clear();
    unknown.resultSetNote = {true, "Invalid object name '#t'.\nsecond line"};
    FakeWindow window(server);
    window.Connect();
    ASSERT_TRUE(window.face.Pick(kProcedure, "ListOrders"));
    ASSERT_TRUE(window.face.Settle());
    EXPECT_EQ(window.face.texts[kStatus],
              kConnected + kDash + "ListOrders: result columns could not be determined: Invalid object name '#t'.");
    EXPECT_TRUE(window.face.messages.empty());
}

TEST(MainWindowControllerTest, ARefusedLoginShowsTheLayersBoxAndKeepsNoPassword)
{
    FakeWindow window;
    window.StartConnect("Elsewhere");
    ASSERT_TRUE(window.face.Settle());
    ASSERT_EQ(window.face.messages.size(), 1u);
    EXPECT_EQ(window.face.messages[0].detail, "[fake] Login failed for user.");
    EXPECT_FALSE(window.face.messages[0].owned);
    EXPECT_EQ(window.face.texts[kStatus], "Not connected: the connection to Elsewhere failed.");
    EXPECT_FALSE(window.face.enabled[kProcedure]);
    EXPECT_FALSE(window.controller->Database().IsOpen());
    // The choice is kept, the password is not.
    EXPECT_EQ(window.controller->Settings().connection.m_strSelectedDB, "Elsewhere");
    EXPECT_TRUE(window.controller->Settings().connection.m_strPassword.empty());
}

TEST(MainWindowControllerTest, ACancelledDescriptionIsForgottenAndItsBoxesDropped)
{
    auto server = SalesServer();
    server->holdDescribing = true;
    server->describeMessages = {{"Warning", "said while describing", 0, {}, false}};
    FakeWindow window(server);
    window.Connect();
    ASSERT_TRUE(window.face.Pick(kProcedure, "ListOrders"));
    ASSERT_TRUE(window.controller->Busy());
    window.controller->OnCancel();
    EXPECT_EQ(window.face.texts[kStatus], "Cancelling " + kDots);
    ASSERT_TRUE(window.face.Settle());
    EXPECT_EQ(window.face.texts[kStatus], kConnected + kDash + "ListOrders: description cancelled");
    EXPECT_EQ(window.controller->ParameterRows().GetItemCount(), 0);
    EXPECT_TRUE(window.face.messages.empty());

    // Not cancelled, the same boxes are shown; the cancel was cleared.
    server->holdDescribing = false;
    ASSERT_TRUE(window.face.Pick(kProcedure, "ListOrders"));
    ASSERT_TRUE(window.face.Settle());
    EXPECT_EQ(window.face.texts[kStatus], kConnected + kDash + "ListOrders: 2 result columns");
    ASSERT_EQ(window.face.messages.size(), 1u);
    EXPECT_EQ(window.face.messages[0].text, "said while describing");
}

TEST(MainWindowControllerTest, ExitDuringADescriptionCancelsItThenEnds)
{
    auto server = SalesServer();
    server->holdDescribing = true;
    FakeWindow window(server);
    window.Connect();
    ASSERT_TRUE(window.face.Pick(kProcedure, "ListOrders"));
    ASSERT_TRUE(window.controller->Busy());
    window.controller->OnExit();
    EXPECT_EQ(window.face.ended, std::optional<bool>(false));
    EXPECT_EQ(server->cancels, 1);
    EXPECT_FALSE(window.controller->Busy());
    EXPECT_FALSE(window.face.holding);
    EXPECT_TRUE(window.face.messages.empty());
}

TEST(MainWindowControllerTest, CreateDescribesATypedNameFirstThenRunsTheDialog)
{
    test::TempDir out;
    FakeWindow window;
    window.Connect();
    ASSERT_TRUE(window.face.Pick(kProcedure, "GetCustomer"));
    ASSERT_TRUE(window.face.Settle());

    std::vector<std::string> seen;
    window.face.wrapperDialog = [&](WrapperRequest& request, ExistingFiles&) {
        seen.push_back(request.m_strProcName);
        seen.push_back(std::to_string(window.controller->ResultRows().GetItemCount()));
        request.m_strDestPath = out.path().string() + "/";
        request.m_strHeaderFile = "ListOrders.h";
        request.m_strSourceFile = "ListOrders.cpp";
        return true;
    };
    window.face.Type(kProcedure, "listorders");
    window.controller->OnCreateWrapperClass();
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(window.face.texts[kStatus], "Describing ListOrders " + kDots);
    ASSERT_TRUE(window.face.RunUntil([&] { return !window.face.messages.empty(); }));
    EXPECT_EQ(seen, (std::vector<std::string>{"ListOrders", "2"}));
    EXPECT_EQ(window.face.texts[kProcedure], "ListOrders");
    ASSERT_EQ(window.face.messages.size(), 1u);
    EXPECT_EQ(window.face.messages[0].text, "Following files has been created:\n\n" + out.path().string() +
                                                "/ListOrders.h\n" + out.path().string() +
                                                "/ListOrders.cpp\n");
    EXPECT_TRUE(window.face.messages[0].owned);
}

TEST(MainWindowControllerTest, CreateRefusesWhatItCannotDescribe)
{
    struct Case {
        const char* typed;
        std::string text;
        std::string detail;
    };
    const Case cases[] = {
        {"Nowhere", "Following stored procedure is not listed:\n\nNowhere\n\nNo file has been created.", ""},
        {"Broken", "The description of following stored procedure could not be read:\n\nBroken\n\nNo file has been created.",
         "sp_sproc_columns failed: [fake] no such procedure"},
    };
    for (const Case& c : cases) {
        FakeWindow window;
        window.Connect();
        bool dialogRan = false;
        window.face.wrapperDialog = [&](WrapperRequest&, ExistingFiles&) { return dialogRan = true; };
        window.face.Type(kProcedure, c.typed);
        window.controller->OnCreateWrapperClass();
        ASSERT_TRUE(window.face.RunUntil([&] { return !window.face.messages.empty(); })) << c.typed;
        EXPECT_FALSE(dialogRan) << c.typed;
        ASSERT_EQ(window.face.messages.size(), 1u) << c.typed;
        EXPECT_EQ(window.face.messages[0].caption, "Wrapper Class not created");
        EXPECT_EQ(window.face.messages[0].text, c.text);
        EXPECT_EQ(window.face.messages[0].detail, c.detail);
    }
}

// A server reached by its name goes first in the profile's recent servers
// (once, whatever its spelling; five at most) and into the Data Base box; a
// data source is never kept there.
TEST(MainWindowControllerTest, AServerReachedByNameIsRememberedFirst)
{
    auto server = SalesServer();
    server->sources["sql01,1444"] = server->sources["Sales"];
    server->sources["sql01,1444"].byName = true;
    FakeWindow window(server);
    window.controller->Settings().m_strRecentServers = "a;SQL01,1444;b;c;d;e";
    window.Connect();
    EXPECT_EQ(window.controller->Settings().m_strRecentServers, "a;SQL01,1444;b;c;d;e") << "a data source is not kept";

    window.face.Type(kDatabase, "sql01,1444");
    window.controller->OnConnectToDb();
    ASSERT_TRUE(window.face.Settle());
    ASSERT_TRUE(window.controller->Connected());
    EXPECT_EQ(window.controller->Settings().m_strRecentServers, "sql01,1444;a;b;c;d");
    const std::vector<std::string>& items = window.controller->DatabaseNames().Items();
    EXPECT_EQ(std::count(items.begin(), items.end(), "sql01,1444"), 1);
}

}  // namespace
}  // namespace tolvane
