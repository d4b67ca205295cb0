#include "database/OdbcInternals.h"

namespace tolvane {

namespace odbc {

CommandsInFlight& InFlight()
{
    static CommandsInFlight* const commands = new CommandsInFlight;
    return *commands;
}

void RefuseWhenStopping()
{
    CommandsInFlight& commands = InFlight();
    std::lock_guard lock(commands.mutex);
    if (commands.cancelled)
        RefuseCancelled();
}

}  // namespace odbc

using namespace odbc;

RunningCommand::RunningCommand(Statement::Impl& statement) : m_statement(statement)
{
    Connection::Impl* owner = statement.owner;
    if (!owner)
        return;
    {
        std::lock_guard<std::mutex> lock(owner->statementsLock);
        // Checked again under the lock: a cancel is either seen here or sees this.
        if (owner->cancelled)
            RefuseConnectionCancelled();
        owner->running[&statement] = {CurrentThreadTag(), std::chrono::steady_clock::now()};
    }
    CommandsInFlight& commands = InFlight();
    std::lock_guard lock(commands.mutex);
    ++commands.running;
}

RunningCommand::~RunningCommand()
{
    Connection::Impl* owner = m_statement.owner;
    if (!owner)
        return;
    {
        std::lock_guard<std::mutex> lock(owner->statementsLock);
        owner->running.erase(&m_statement);
        owner->cancelSent.erase(&m_statement);
    }
    CommandsInFlight& commands = InFlight();
    std::lock_guard lock(commands.mutex);
    --commands.running;
    commands.commandEnded.notify_all();
}

}  // namespace tolvane
