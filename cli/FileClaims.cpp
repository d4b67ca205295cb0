#include "cli/FileClaims.h"

#include "generator/naming/Identifiers.h"
#include "platform/AsciiCase.h"
#include "platform/FileNames.h"

namespace tolvane::cli {

FileClaims::Claim FileClaims::ClaimFor(const ProcedureName& procedure)
{
    Claim claim;
    const std::string text = procedure.Text();
    const ProcedureName named{procedure.owner, WithoutPrefix(procedure.name, m_stripPrefixes)};
    const bool stripped = named.name != procedure.name;
    const std::string procName = NamesForProcedure(named.Text(), named.owner, named.name).procName;
    if (procName.empty()) {
        claim.kind = Claim::EmptyName;
        return claim;
    }
    claim.names = DefaultFileNames(procName);
    // Folded always, so that the run's clashes are the same everywhere; and as
    // the file system folds, so that none reaches the exclusive placing.
    const auto [earlier, isNew] =
        m_taken.emplace(FileNameKey(LowerAscii(claim.names.headerFile)), Holder{text, stripped});
    if (!isNew) {
        claim.kind = Claim::Taken;
        claim.earlier = earlier->second.text;
        claim.stripped = stripped || earlier->second.stripped;
    }
    return claim;
}

}  // namespace tolvane::cli
