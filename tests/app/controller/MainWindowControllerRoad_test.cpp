// The main window's controller on the road: through the real drivers to
// the SQL Server stand-in (the rest of its behaviour is held against a
// catalogue in memory).
#include "FakeFace.h"

#include "support/TempDir.h"
#include "support/TestEndpoint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace tolvane {
namespace {

using namespace main_controls;
using test::FakeFace;

// kUser and kSecret repeat the default login and password of Window::StartConnect, so they must
// change together. The password holds a semicolon and braces, which have a meaning of their own in
// an ODBC connection string; a login with it succeeds only if they reach the driver as part of the
// value.
constexpr const char* kUser = "app";
constexpr const char* kSecret = "s3cret;{x}";
// Spelled as UTF-8 bytes, so the comparisons do not depend on the encoding of this source. kDash
// carries its own spaces on both sides; kDots has none, so the expected texts write the space
// before it.
const std::string kDots = "\xE2\x80\xA6";
const std::string kDash = " \xE2\x80\x94 ";

bool Contains(const std::vector<std::string>& texts, const std::string& text)
{
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// The listed procedure whose text ends so (its owner comes first).
std::string ListedEndingWith(MainWindowController& controller, const std::string& end)
{
    for (const std::string& item : controller.ProcedureNames().Items())
        if (item.ends_with(end))
            return item;
    // With no match the empty name finds no item in Pick, so Window::Describe returns false and
    // the caller's assertion stops the test there.
    return {};
}

using test::Window;

TEST(MainWindowControllerRoadTest, SaysWhatItDoesAndWhatThePickedProcedureGave)
{
    // Declared before the window, so destroyed after it: the controller is gone before its server
    // stops. The other tests keep the same order.
    test::TestEndpoint endpoint(test::FixturePath("sales.json"));
    Window window;
    FakeFace& face = window.face;
    MainWindowController& controller = *window.controller;
    EXPECT_EQ(face.texts[kStatus], "Not connected.");
    // operator[] adds a missing control as false, so this holds whether the controller disabled
    // Cancel or has not touched it.
    EXPECT_FALSE(face.enabled[kCancel]);

    // Returns with the connection still under way. What the work posts back waits in the face's
    // queue until Settle runs it, so the checks up to there see a steady state.
    window.StartConnect();
    // Under way: input held, Cancel offered, the other commands ignored.
    EXPECT_TRUE(controller.Busy());
    EXPECT_TRUE(face.holding);
    EXPECT_TRUE(face.enabled[kCancel]);
    EXPECT_EQ(face.texts[kStatus], "Connecting to Sales " + kDots);
    // Both presses come while the controller is busy and must do nothing. The checks after Settle
    // prove it: no box was raised, and the server saw one listing, not two.
    controller.OnConnectToDb();
    controller.OnCreateWrapperClass();
    ASSERT_TRUE(face.Settle());
    EXPECT_FALSE(face.holding);
    EXPECT_FALSE(face.enabled[kCancel]);
    EXPECT_TRUE(face.messages.empty());
    // This text is replaced once the listing ends, so it is looked for among all statuses shown
    // and not in the current one.
    EXPECT_TRUE(Contains(face.statuses, "Reading procedures " + kDots));
    EXPECT_TRUE(face.enabled[kProcedure]);
    EXPECT_EQ(controller.ProcedureNames().GetCount(), 10);
    const std::string connected = "Connected to Sales, database Sales: 10 procedures.";
    EXPECT_EQ(face.texts[kStatus], connected);
    const std::vector<std::string> batches = endpoint.Batches();
    EXPECT_EQ(std::count(batches.begin(), batches.end(), "sp_stored_procedures"), 1);
    EXPECT_EQ(controller.Settings().connection.m_strUserId, kUser);

    struct Case {
        const char* procedure;
        int parameters;
        std::string status;
    };
    // Each expected status is the connection's text followed by what the description gave, so the
    // connection part must survive a pick unchanged.
    const Case cases[] = {
        {"GetCustomer", 4, connected + kDash + "GetCustomer: no result set"},
        {"ListOrders", 3, connected + kDash + "ListOrders: 7 result columns"},
    };
    for (const Case& c : cases) {
        // Pick selects the item and then reports the selection change as a user's click would,
        // which starts the description. The status and the held input are therefore checked before
        // Settle.
        ASSERT_TRUE(face.Pick(kProcedure, c.procedure)) << c.procedure;
        EXPECT_EQ(face.texts[kStatus], "Describing " + std::string(c.procedure) + " " + kDots);
        EXPECT_TRUE(face.holding);
        ASSERT_TRUE(face.Settle());
        EXPECT_EQ(controller.ParameterRows().GetItemCount(), c.parameters) << c.procedure;
        EXPECT_EQ(face.texts[kStatus], c.status);
        EXPECT_FALSE(face.stale);
    }

    // Another name typed: the lists are marked as the other procedure's.
    face.Type(kProcedure, "GetCust");
    EXPECT_TRUE(face.stale);
    EXPECT_EQ(face.texts[kStatus],
              connected + kDash + "the lists show ListOrders, not the procedure named in the box");
    // Typing the full name of the procedure last described clears the mark again: the lists were
    // kept, and the earlier status comes back word for word.
    face.Type(kProcedure, "ListOrders");
    EXPECT_FALSE(face.stale);
    EXPECT_EQ(face.texts[kStatus], cases[1].status);
}

// An empty Login ID asks for the driver's integrated login (Kerberos through
// FreeTDS, which this machine has no ticket for): the password typed is not
// sent, shown or kept for the generated Connect.
TEST(MainWindowControllerRoadTest, AnEmptyLoginIdIsTheWindowsLoginAndKeepsNoPassword)
{
    test::TestEndpoint endpoint(test::FixturePath("sales.json"));
    Window window;
    FakeFace& face = window.face;
    face.Type(kDatabase, "Sales");
    face.Type(kLogin, "");
    face.Type(kPassword, kSecret);
    window.controller->OnConnectToDb();
    // Settle tells only that the controller is no longer busy, so it is true after a refused login
    // too; the outcome is read from the boxes.
    ASSERT_TRUE(face.Settle());
    ASSERT_FALSE(face.messages.empty()) << "a login without a ticket cannot succeed here";
    for (const UserMessage& message : face.messages) {
        // Text and detail are searched together, since either of them may quote the connection
        // string.
        EXPECT_EQ((message.text + message.detail).find(kSecret), std::string::npos) << message.text;
        // The string the driver was given names the integrated login, never a password.
        EXPECT_NE((message.text + message.detail).find("Trusted_Connection=Yes"), std::string::npos)
            << message.text << message.detail;
    }
    EXPECT_TRUE(window.controller->Settings().connection.m_strPassword.empty());
    EXPECT_FALSE(face.enabled[kProcedure]);
}

TEST(MainWindowControllerRoadTest, CancelDuringTheLoginGivesTheWindowBack)
{
    // A server that accepts the connection and never answers: the driver
    // cannot stop a login, so the attempt is left to its own thread.
    test::EndpointOptions silent;
    silent.neverAnswer = true;
    test::TestEndpoint endpoint(test::FixturePath("sales.json"), silent);
    Window window;
    FakeFace& face = window.face;
    window.StartConnect();
    ASSERT_TRUE(window.controller->Busy());
    window.controller->OnCancel();
    // OnCancel only asks for the end: the window is still held here, and the final status comes
    // with a task that Settle runs.
    EXPECT_EQ(face.texts[kStatus], "Cancelling " + kDots);
    ASSERT_TRUE(face.Settle());
    EXPECT_FALSE(face.holding);
    EXPECT_FALSE(face.enabled[kCancel]);
    EXPECT_EQ(face.texts[kStatus], "Not connected: the connection to Sales was cancelled.");
    EXPECT_FALSE(face.enabled[kProcedure]);
    EXPECT_FALSE(window.controller->Database().IsOpen());
    // The settings keep the data source of the attempt although it never connected.
    EXPECT_EQ(window.controller->Settings().connection.m_strSelectedDB, "Sales");
    EXPECT_TRUE(face.messages.empty());

    // The window works on: another attempt, ended by Exit.
    window.controller->OnConnectToDb();
    // This time the attempt is not settled. Exit has to end it by itself: the window ends as not
    // accepted (false), and Busy is false at once, with no posted task run in between.
    EXPECT_TRUE(window.controller->Busy());
    window.controller->OnExit();
    EXPECT_EQ(face.ended, std::optional<bool>(false));
    EXPECT_FALSE(window.controller->Busy());
    EXPECT_TRUE(face.messages.empty());
}

TEST(MainWindowControllerRoadTest, CancelDuringTheListingStopsTheServersCommand)
{
    // Every command waits two minutes; the login does not.
    test::EndpointOptions slow;
    // 120000 ms is twice the 60 seconds RunUntil allows. Settle can succeed below only if the
    // cancel cut the command short; waiting for the answer would run into the deadline.
    slow.latencyMs = 120000;
    test::TestEndpoint endpoint(test::FixturePath("sales.json"), slow);
    Window window;
    FakeFace& face = window.face;
    window.StartConnect();
    // Settle would wait for the whole call, listing included. RunUntil tests the condition before
    // each task, so it stops as soon as the listing is announced and the cancel falls within it.
    ASSERT_TRUE(face.RunUntil([&] { return face.texts[kStatus] == "Reading procedures " + kDots; }));
    window.controller->OnCancel();
    EXPECT_TRUE(window.controller->Busy());
    EXPECT_EQ(face.texts[kStatus], "Cancelling " + kDots);
    ASSERT_TRUE(face.Settle());
    // Connected, with nothing listed: the box stays as a failed listing leaves it.
    EXPECT_TRUE(window.controller->Database().IsOpen());
    EXPECT_EQ(window.controller->ProcedureNames().GetCount(), 0);
    EXPECT_FALSE(face.enabled[kProcedure]);
    EXPECT_EQ(face.texts[kStatus],
              "Connected to Sales, database Sales: 0 procedures (the list is incomplete).");
    EXPECT_TRUE(face.messages.empty());
}

// The wrapper's Connect holds the fields' login, as typed when Create is
// pressed; the dialog says which, and when it is not the one that read
// the description.
TEST(MainWindowControllerRoadTest, TheDialogSaysWhichLoginTheFilesHold)
{
    test::TestEndpoint endpoint(test::FixturePath("sales.json"));
    Window window;
    FakeFace& face = window.face;
    ASSERT_TRUE(window.Connect());
    ASSERT_TRUE(window.Describe("GetCustomer"));
    struct Case {
        const char* login;
        const char* password;
        std::string note;
    };
    // No case connects again, so the description stays the one read with login app. A different
    // password under the same login gets its own sentence; a different login is named beside the
    // one that read the description.
    const Case cases[] = {
        {kUser, kSecret, "Connect in the files: login app."},
        {kUser, "untried", "Connect in the files: login app. The password typed is not the one "
                           "that connected."},
        {"report", kSecret, "Connect in the files: login report. The description was read with "
                            "login app."},
        {"", "", "Connect in the files: the Windows login. The description was read with login "
                 "app."},
    };
    for (const Case& c : cases) {
        face.Type(kLogin, c.login);
        face.Type(kPassword, c.password);
        std::string password;
        // The settings are read while the dialog runs, which is when they must already hold the
        // typed password. The stub refers to this pass's local variable, so each pass has to
        // install a new one before pressing Create. Returning false declines the dialog.
        face.wrapperDialog = [&](WrapperRequest&, ExistingFiles&) {
            password = window.controller->Settings().connection.m_strPassword;
            return false;
        };
        window.controller->OnCreateWrapperClass();
        EXPECT_EQ(face.loginNote, c.note) << c.login << "/" << c.password;
        EXPECT_EQ(password, c.password) << c.login << "/" << c.password;
    }
}

TEST(MainWindowControllerRoadTest, AFailedConnectGreysTheListsAndTakesCreateAway)
{
    test::TestEndpoint endpoint(test::FixturePath("sales.json"));
    Window window;
    FakeFace& face = window.face;
    EXPECT_FALSE(face.enabled[kCreateWrapper]);  // nothing to create from yet
    ASSERT_TRUE(window.Connect());
    EXPECT_TRUE(face.enabled[kCreateWrapper]);
    ASSERT_TRUE(window.Describe("ListOrders"));
    EXPECT_FALSE(face.stale);

    // Only the password changes; data source and login are still in their boxes from the first
    // connection.
    face.Type(kPassword, "wrong");
    window.controller->OnConnectToDb();
    ASSERT_TRUE(face.Settle());
    ASSERT_EQ(face.messages.size(), 1u);
    EXPECT_TRUE(face.messages[0].text.starts_with(
        "Error opening DB: login refused (wrong login or password, or no access)\n"))
        << face.messages[0].text;
    // Emptied so that the check after the next press of Create sees only what that press raised.
    face.messages.clear();
    EXPECT_TRUE(face.stale);
    EXPECT_FALSE(face.enabled[kCreateWrapper]);
    EXPECT_EQ(face.texts[kStatus], "Not connected: the connection to Sales failed." + kDash +
                                       "the lists are from the closed connection to Sales");
    // Pressed although the button is disabled: the controller itself must refuse. loginNote is set
    // only when the dialog runs, so an empty one shows that it did not.
    window.controller->OnCreateWrapperClass();
    EXPECT_TRUE(face.messages.empty());
    EXPECT_TRUE(face.loginNote.empty());  // no dialog

    // Connected again: the lists are the new connection's, empty until a pick.
    face.Type(kPassword, kSecret);
    window.controller->OnConnectToDb();
    ASSERT_TRUE(face.Settle());
    EXPECT_FALSE(face.stale);
    EXPECT_TRUE(face.enabled[kCreateWrapper]);
    // ListOrders was described on the earlier connection; its rows must not reappear as if the new
    // one had read them.
    EXPECT_EQ(window.controller->ParameterRows().GetItemCount(), 0);
    EXPECT_EQ(window.controller->ResultRows().GetItemCount(), 0);
    EXPECT_EQ(face.texts[kStatus], "Connected to Sales, database Sales: 10 procedures.");
}

TEST(MainWindowControllerRoadTest, ALostConnectionIsSaidAndTakesCreateAway)
{
    test::EndpointOptions dropping;
    dropping.dropDescribing = "GetCustomer";
    dropping.awayAfterDrop = true;
    test::TestEndpoint endpoint(test::FixturePath("sales.json"), dropping);
    Window window;
    FakeFace& face = window.face;
    ASSERT_TRUE(window.Connect());
    // True means that the procedure was found in the list and the controller settled, not that the
    // description succeeded.
    ASSERT_TRUE(window.Describe("GetCustomer"));
    const std::string status = face.texts[kStatus];
    EXPECT_TRUE(status.starts_with("Not connected: the connection to Sales was lost." + kDash))
        << status;
    EXPECT_TRUE(face.stale);
    EXPECT_FALSE(face.enabled[kCreateWrapper]);
}

TEST(MainWindowControllerRoadTest, PickingAnotherDatabaseSaysWhereTheWindowStands)
{
    test::TestEndpoint endpoint(test::FixturePath("sales.json"));
    Window window;
    FakeFace& face = window.face;
    // Pick finds only texts already in the box, so Shop is put there by hand. Connect needs no
    // such entry, as it types its data source.
    window.controller->DatabaseNames().AddStrings({"Sales", "Shop"});
    ASSERT_TRUE(window.Connect());
    ASSERT_TRUE(window.Describe("ListOrders"));
    // Picking a data source starts no connection, so the status is read without Settle. The
    // procedure list is emptied at once, and with it gone nothing is marked stale.
    ASSERT_TRUE(face.Pick(kDatabase, "Shop"));
    EXPECT_EQ(face.texts[kStatus],
              "Connected to Sales; Shop picked: type the login and press Connect To DB.");
    EXPECT_EQ(window.controller->ProcedureNames().GetCount(), 0);
    EXPECT_FALSE(face.stale);
}

TEST(MainWindowControllerRoadTest, TheSuccessBoxNamesTheDescriptionsRemarks)
{
    test::TestEndpoint endpoint(test::FixturePath("samples.json"));
    test::TempDir out;
    Window window;
    FakeFace& face = window.face;
    ASSERT_TRUE(window.Connect("Samples"));
    // The list shows the owner before the name, and Pick compares whole texts, so the full entry
    // is looked up first.
    const std::string name = ListedEndingWith(*window.controller, "GetSaleUpdates");
    ASSERT_TRUE(window.Describe(name)) << name;
    // Plays a user who fills in the dialog and accepts. The path ends in a slash because the file
    // name is appended to it: a folder /tmp/x gives /tmp/x/a.h, as the expected text spells it.
    face.wrapperDialog = [&](WrapperRequest& settings, ExistingFiles&) {
        settings.m_strDestPath = out.path().string() + "/";
        settings.m_strHeaderFile = "a.h";
        settings.m_strSourceFile = "a.cpp";
        return true;
    };
    window.controller->OnCreateWrapperClass();
    ASSERT_EQ(face.messages.size(), 1u);
    const std::vector<std::string> remarks = DescriptionRemarks(window.controller->Description());
    // Without a remark the loop below would add nothing and the test would not show that remarks
    // are listed.
    ASSERT_FALSE(remarks.empty());
    std::string expected = "Following files has been created:\n\n" + out.path().string() +
                           "/a.h\n" + out.path().string() + "/a.cpp\n\nRemarks:\n";
    for (const std::string& remark : remarks)
        expected += remark + "\n";
    EXPECT_EQ(face.messages[0].text, expected);
    EXPECT_EQ(face.messages[0].caption, "Wrapper Class created");
}

// A text of the Data Base box that is no configured data source is a server name: reached by
// name, the whole session encrypted and the certificate checked against the system's CAs
// (which do not know the test CA), so both cases end with the reason in the error box.
TEST(MainWindowControllerTest, ATypedServerNameIsReachedEncryptedAndChecked)
{
    test::TempDir dir;
    const std::string fixture = (dir / "fixture.json").string();
    test::WriteFile(fixture, R"({"logins": [{"login": "app", "password": "Pa55;word"}],
        "databases": [{"name": "Sales", "procedures": [{"name": "usp_Ping"}]}]})");
    struct Case {
        const char* certificate;
        const char* reason;
    };
    // Each pass needs an endpoint of its own, since the certificate is among the options it is
    // started with.
    for (const Case c : {Case{"server", "the server's certificate failed the check"},
                         Case{"", "the server cannot encrypt"}}) {
        test::EndpointOptions options;
        options.certificate = c.certificate;
        options.record = true;
        test::TestEndpoint endpoint(fixture, options);
        Window window;
        FakeFace& face = window.face;
        // SQL Server's form for a host with a port, joined by a comma. The port is the one this
        // endpoint got, so the text differs from run to run.
        const std::string server = "localhost," + std::to_string(endpoint.Port());
        face.Type(kDatabase, server);
        face.Type(kLogin, kUser);
        face.Type(kPassword, "Pa55;word");
        window.controller->OnConnectToDb();
        ASSERT_TRUE(face.Settle());
        ASSERT_FALSE(face.messages.empty()) << c.certificate;
        // The reason is expected in the last box, as one attempt may raise several; the search for
        // the password covers them all.
        const UserMessage& box = face.messages.back();
        EXPECT_NE(box.detail.find(c.reason), std::string::npos) << box.text << "\n" << box.detail;
        EXPECT_NE(box.text.find("Server=" + server), std::string::npos) << box.text;
        for (const UserMessage& message : face.messages)
            EXPECT_EQ((message.text + message.detail).find("Pa55;word"), std::string::npos);
        // Looks at the first byte of each recorded piece, where a TDS packet has its type. at(0)
        // throws on an empty piece, which fails the test.
        for (const std::string& bytes : endpoint.Received())
            EXPECT_NE(static_cast<unsigned char>(bytes.at(0)), 0x10u) << "a LOGIN7 in the clear";
        EXPECT_FALSE(face.enabled[kProcedure]);
        EXPECT_EQ(window.controller->Settings().connection.m_strSelectedDB, server);
        EXPECT_TRUE(window.controller->Settings().m_strRecentServers.empty()) << "only reached servers are kept";
    }
}


TEST(MainWindowControllerTest, TheProfilesRecentServersAreOfferedBesideTheDataSources)
{
    test::TestEndpoint endpoint(test::FixturePath("sales.json"));
    FakeFace face;
    test::MemoryProfile profile;
    // One entry for each case: a named instance, a text that is no server name, an empty entry, a
    // server with a port, and a data source's name in other letter case.
    profile.values["RecentServers"] = "sql01\\SALES;bad name;;sql02,1444;sales";
    {
        // Built by hand because Window calls OnInitDialog in its constructor, before a test could
        // fill the profile. The inner scope destroys the controller before the profile is
        // compared, so a write made on its way out would be noticed too.
        MainWindowController controller(face, &profile);
        // Set before OnInitDialog, because the face follows this pointer when the controller
        // selects an item.
        face.controller = &controller;
        controller.OnInitDialog();
        const std::vector<std::string>& items = controller.DatabaseNames().Items();
        EXPECT_TRUE(Contains(items, "sql01\\SALES"));
        EXPECT_TRUE(Contains(items, "sql02,1444"));
        EXPECT_FALSE(Contains(items, "bad name"));  // not a server name: not offered
        // "sales" names the configured data source Sales: it is listed once.
        EXPECT_EQ(std::count_if(items.begin(), items.end(), [](const std::string& item) {
                      return item == "Sales" || item == "sales";
                  }), 1);
    }
    EXPECT_EQ(profile.values["RecentServers"], "sql01\\SALES;bad name;;sql02,1444;sales");  // kept as it was
}

}  // namespace
}  // namespace tolvane
