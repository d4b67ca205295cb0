// The driver's cancel from another thread: the window's Cancel button
// stops a catalogue command that the server is slow to answer.
#include "database/AdoDatabase.h"
#include "database/AdoRecordset.h"
#include "MessageCapture.h"
#include "OdbcTestSetup.h"
#include "support/TestEndpoint.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>

namespace tolvane {
namespace {

bool WaitForBatch(const test::TestEndpoint& endpoint, const std::string& text, std::size_t count)
{
    return test::WaitUntil([&] {
        const std::vector<std::string> batches = endpoint.Batches();
        return static_cast<std::size_t>(std::count(batches.begin(), batches.end(), text)) >= count;
    });
}

struct Outcome {
    bool opened = false;
    std::string sqlState;
};

// A connection to a server whose every command waits two minutes before its
// answer (the login does not), with no time limit: only the cancel can end a
// command before its answer.
class CancelTest : public ::testing::Test {
protected:
    static test::EndpointOptions Slow()
    {
        test::EndpointOptions slow;
        slow.latencyMs = 120000;
        return slow;
    }
    void SetUp() override
    {
        database.SetCommandTimeout(0);
        ASSERT_TRUE(database.Open(test::MainWindowConnectionString("Sales"), "app", "s3cret;{x}", "MSDASQL", 2))
            << database.LastDiagnostic().ToString();
    }

    test::TestEndpoint endpoint{test::FixturePath("sales.json"), Slow()};
    test::MessageCapture messages;
    CADODatabase database;
};

TEST_F(CancelTest, StopsTheRunningCommandAndRefusesLaterOnesUntilCleared)
{
    const std::string command = "sp_stored_procedures";
    for (std::size_t round = 1; round <= 2; ++round) {
        auto running = std::async(std::launch::async, [&] {
            CADORecordset recordset(&database, 0);
            Outcome outcome;
            outcome.opened = recordset.Open(command);
            outcome.sqlState = database.LastDiagnostic().sqlState;
            return outcome;
        });
        ASSERT_TRUE(WaitForBatch(endpoint, command, round));
        database.Cancel();
        ASSERT_EQ(running.wait_for(std::chrono::seconds(60)), std::future_status::ready)
            << "the command was not stopped";
        const Outcome outcome = running.get();
        EXPECT_FALSE(outcome.opened);
        EXPECT_EQ(outcome.sqlState, "HY008");

        // Until cleared, a command is refused without reaching the server.
        CADORecordset refused(&database, 0);
        EXPECT_FALSE(refused.Open("sp_sproc_columns N'GetCustomer'"));
        EXPECT_EQ(database.LastDiagnostic().sqlState, "HY008");
        database.ClearCancel();
    }
    const std::vector<std::string> batches = endpoint.Batches();
    EXPECT_EQ(std::count(batches.begin(), batches.end(), command), 2);
    EXPECT_EQ(std::count_if(batches.begin(), batches.end(),
                            [](const std::string& batch) {
                                return batch.starts_with("sp_sproc_columns");
                            }),
              0);
    EXPECT_TRUE(database.IsOpen());
    EXPECT_TRUE(messages.shown.empty());
}

// A cancel that comes just before the command starts, or while it is being
// sent, still stops it.
TEST_F(CancelTest, ACancelAsTheCommandStartsStopsItToo)
{
    for (int round = 0; round < 20; ++round) {
        std::atomic<bool> started{false};
        auto running = std::async(std::launch::async, [&] {
            CADORecordset recordset(&database, 0);
            started = true;
            Outcome outcome;
            outcome.opened = recordset.Open("sp_stored_procedures");
            outcome.sqlState = database.LastDiagnostic().sqlState;
            return outcome;
        });
        while (!started)
            std::this_thread::yield();
        // Spread over the moments around the start of the call.
        std::this_thread::sleep_for(std::chrono::microseconds(round * 50));
        database.Cancel();
        ASSERT_EQ(running.wait_for(std::chrono::seconds(60)), std::future_status::ready)
            << "round " << round << ": the command was not stopped";
        const Outcome outcome = running.get();
        EXPECT_FALSE(outcome.opened) << round;
        EXPECT_EQ(outcome.sqlState, "HY008") << round;
        database.ClearCancel();
    }
    EXPECT_TRUE(database.IsOpen());
}

}  // namespace
}  // namespace tolvane
