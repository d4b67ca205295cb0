#include "cli/SnapshotSink.h"

#include "cli/ErrorOutput.h"
#include "cli/Interruption.h"
#include "platform/Console.h"

#include <cstdio>

namespace tolvane::cli {

bool SnapshotSink::Open(const std::string& database, const std::string& login)
{
    if (m_writer.Open(m_options.snapshotFile, database, login, m_options.force))
        return true;
    PrintError(m_options.snapshotFile + " " + m_writer.Failure());
    return false;
}

void SnapshotSink::Take(ProcedureDescription& description) { m_writer.Add(description); }

void SnapshotSink::Failed(const ProcedureDescription& description, const std::string& message)
{
    WriteText(stderr, Printable(ErrorLine(message), true));
    m_bFailed = true;
    m_writer.Add(description);
}

int SnapshotSink::Finish()
{
    // A stopped or abandoned snapshot is incomplete: it is not put in place.
    if (!StopRequested() && !m_bAbandoned && !m_writer.Close()) {
        PrintError(m_options.snapshotFile + " " + m_writer.Failure());
        return kExitNotCreated;
    }
    return m_bFailed ? kExitNotCreated : kExitOk;
}

}  // namespace tolvane::cli
