#include "cli/FileClaims.h"

#include "cli/ErrorOutput.h"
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

std::string WouldNotBeWritten(const FileClaims::Claim& claim, const std::string& text, const std::string& destPath)
{
    if (claim.kind == FileClaims::Claim::EmptyName)
        return "a procedure with an empty name (\"" + Printable(text) + "\") would get no files";
    // Appended piece by piece: GCC 12 warns falsely about the one long sum in optimised builds.
    std::string message = "\"";
    message += Printable(text);
    message += "\" would not be written: its files ";
    message += destPath + claim.names.headerFile + " and " + destPath + claim.names.sourceFile;
    message += " are those of \"" + Printable(claim.earlier) + "\"";
    message += StrippedNote(claim);
    return message;
}

}  // namespace tolvane::cli
