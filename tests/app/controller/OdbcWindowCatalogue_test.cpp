// The window's live catalogue: what the database layer raises comes back
// as the connection's messages, on the thread that ran the call.
#include "app/controller/WindowCatalogue.h"

#include "catalogue/ConnectionValues.h"
#include "catalogue/SortedNameList.h"
#include "support/TestEndpoint.h"

#include <gtest/gtest.h>

#include <thread>

namespace tolvane {
namespace {

TEST(OdbcWindowCatalogueTest, ARefusedLoginIsAMessageOfItsConnection)
{
    test::TestEndpoint endpoint(test::FixturePath("sales.json"));
    const std::unique_ptr<WindowCatalogue> catalogue = OdbcWindowCatalogue();
    const std::unique_ptr<CatalogueConnection> connection = catalogue->NewConnection();
    EXPECT_TRUE(connection->TakeMessages().empty());

    bool open = true;
    // Off the thread that made the connection, as the window runs it.
    std::thread([&] {
        open = connection->Open(ConnectionStringFor("Sales", false), "app", "wrong");
    }).join();
    EXPECT_FALSE(open);
    const std::vector<UserMessage> messages = connection->TakeMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].text.starts_with("Error opening DB: login refused")) << messages[0].text;
    EXPECT_FALSE(messages[0].detail.empty());  // the driver's diagnostic
    EXPECT_EQ(messages[0].detail.find("wrong"), std::string::npos) << messages[0].detail;
    EXPECT_FALSE(messages[0].owned);
    EXPECT_TRUE(connection->TakeMessages().empty());

    // Accepted, the same connection lists and raises nothing.
    ASSERT_TRUE(connection->Open(ConnectionStringFor("Sales", false), "app", "s3cret;{x}"));
    SortedNameList names;
    EXPECT_TRUE(connection->ListProcedures(names, {}).reachedEnd);
    EXPECT_EQ(names.GetCount(), 10);
    EXPECT_TRUE(connection->TakeMessages().empty());
}

}  // namespace
}  // namespace tolvane
