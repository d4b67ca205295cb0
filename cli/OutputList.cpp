#include "cli/OutputList.h"

#include "cli/ErrorOutput.h"

namespace tolvane::cli {

void OutputList::Take(ProcedureDescription& description)
{
    const FileClaims::Claim claim = m_claims.ClaimFor(description.procedure);
    if (claim.kind != FileClaims::Claim::Free) {
        Failed(description, WouldNotBeWritten(claim, description.procedure.Text(), m_values.destPath));
        return;
    }
    PrintLine(m_values.destPath + claim.names.headerFile);
    PrintLine(m_values.destPath + claim.names.sourceFile);
}

void OutputList::Failed(const ProcedureDescription&, const std::string& message)
{
    PrintError(message);
    m_bFailed = true;
}

int OutputList::Finish() { return m_bFailed ? kExitNotCreated : kExitOk; }

}  // namespace tolvane::cli
