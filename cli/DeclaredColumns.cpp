#include "cli/DeclaredColumns.h"

#include "cli/ErrorOutput.h"
#include "cli/ProcedureChoice.h"
#include "platform/Console.h"

#include <cstdio>

namespace tolvane::cli {

namespace {
const char* KeyOf(const ResultSetDeclaration& declaration)
{
    return declaration.allSets ? "resultSets" : "resultColumns";
}
}  // namespace

DeclaredColumns ResolveDeclaredColumns(const Options& options, const std::vector<std::string>& listed,
                                       const std::vector<ProcedureName>& procedures,
                                       const std::vector<std::size_t>& chosen)
{
    DeclaredColumns declared;
    for (const ResultSetDeclaration& declaration : options.declaredResultSets) {
        const std::string key = KeyOf(declaration);
        const std::size_t at = ChosenPositionOf(key, declaration.procedure, listed, procedures, chosen);
        // Two declarations of one procedure would leave it to the order which one counts.
        const auto [earlier, added] = declared.emplace(listed[at], declaration);
        if (!added)
            throw UsageError(key + " in the project file names " + declaration.procedure + ", which " +
                             KeyOf(earlier->second) + " declares already as " + earlier->second.procedure);
    }
    return declared;
}

void PrepareDescription(const DeclaredColumns& declared, ProcedureDescription& description)
{
    const std::string text = description.procedure.Text();
    const auto found = declared.find(text);
    if (description.Failed()) {
        if (found == declared.end() || !description.resultSetsRefused)
            return;
        // The user's word stands in for what the server would not describe; the refusal is still said.
        WriteText(stderr, Printable(text + ": " + description.error +
                                    "; the result sets declared in the project file stand in for them") + "\n");
        description.error.clear();
        description.resultSetsRefused = false;
    }
    if (found != declared.end()) {
        const std::vector<std::vector<ResultColumnRow>>& sets = found->second.sets;
        description.resultColumns = sets.empty() ? std::vector<ResultColumnRow>{} : sets.front();
        if (found->second.allSets)
            description.furtherResultSets.assign(sets.begin() + (sets.empty() ? 0 : 1), sets.end());
        description.resultSetNote = {};
    }
    for (const std::string& remark : DescriptionRemarks(description))
        WriteText(stderr, Printable(text + ": " + remark) + "\n");
    if (found != declared.end() && found->second.allSets)
        WriteText(stderr, Printable(text + ": result sets declared in the project file (" +
                                    ResultSetCounts(description) + ")") + "\n");
}

}  // namespace tolvane::cli
