#include "cli/FileClaims.h"

#include "platform/AsciiCase.h"
#include "platform/FileNames.h"

namespace tolvane::cli {

FileClaims::Claim FileClaims::ClaimFor(const ProcedureName& procedure)
{
    Claim claim;
    const std::string text = procedure.Text();
    const std::string procName = NamesForProcedure(text, procedure.owner, procedure.name).procName;
    if (procName.empty()) {
        claim.kind = Claim::EmptyName;
        return claim;
    }
    claim.names = DefaultFileNames(procName);
    // Folded always, so that the run's clashes are the same everywhere; and as
    // the file system folds, so that none reaches the exclusive placing.
    const auto [earlier, isNew] = m_taken.emplace(FileNameKey(LowerAscii(claim.names.headerFile)), text);
    if (!isNew) {
        claim.kind = Claim::Taken;
        claim.earlier = earlier->second;
    }
    return claim;
}

}  // namespace tolvane::cli
