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

void SnapshotSink::Take(ProcedureDescription& description) { Record(description); }

void SnapshotSink::Failed(const ProcedureDescription& description, const std::string& message)
{
    if (m_bWriteFailed)
        return;
    WriteText(stderr, Printable(ErrorLine(message), true));
    m_bFailed = true;
    Record(description);
}

void SnapshotSink::Record(const ProcedureDescription& description)
{
    if (m_bWriteFailed || m_writer.Add(description))
        return;
    // Describing more for a file that takes no more is the waste: the run stops at the first failed write.
    m_bWriteFailed = true;
    PrintError(m_options.snapshotFile + " " + m_writer.Failure() + "; no more procedures were described");
    StopForFullDisk();
}

int SnapshotSink::Finish()
{
    if (m_bWriteFailed)
        return kExitNotCreated;
    // A stopped or abandoned snapshot is incomplete: it is not put in place.
    if (!StopRequested() && !m_bAbandoned && !m_writer.Close()) {
        PrintError(m_options.snapshotFile + " " + m_writer.Failure());
        return kExitNotCreated;
    }
    return m_bFailed ? kExitNotCreated : kExitOk;
}

}  // namespace tolvane::cli
