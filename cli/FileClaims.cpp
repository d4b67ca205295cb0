#include "cli/FileClaims.h"

#include "platform/AsciiCase.h"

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
    const auto [earlier, isNew] = m_taken.emplace(LowerAscii(claim.names.headerFile), text);
    if (!isNew) {
        claim.kind = Claim::Taken;
        claim.earlier = earlier->second;
    }
    return claim;
}

}  // namespace tolvane::cli
