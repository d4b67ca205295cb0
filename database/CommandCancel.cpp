#include "database/CommandCancel.h"

#include "database/OdbcInternals.h"
#include "platform/StopRequests.h"

namespace tolvane {

using namespace odbc;

bool AbandonedLoginsRunning() { return AbandonedLogins().load() > 0; }

void EndAtOnceWhileLoginsRun(int exitCode)
{
    if (AbandonedLoginsRunning())
        EndAtOnce(exitCode);
}

void CancelAllCommands()
{
    CommandsInFlight& commands = InFlight();
    std::lock_guard lock(commands.mutex);
    commands.cancelled = true;
    commands.loginEnded.notify_all();
    // As the user's cancel of one connection does, by the same rule.
    for (Connection::Impl* connection : commands.connections) {
        connection->cancelled = true;
        connection->RequestCancel();
    }
}

bool AwaitCommandsEnded(std::chrono::milliseconds limit)
{
    CommandsInFlight& commands = InFlight();
    std::unique_lock lock(commands.mutex);
    return commands.commandEnded.wait_for(lock, limit, [&] { return commands.running == 0; });
}

}  // namespace tolvane
