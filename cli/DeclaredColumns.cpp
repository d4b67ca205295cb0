#include "cli/DeclaredColumns.h"

#include "cli/ErrorOutput.h"
#include "cli/ProcedureChoice.h"
#include "platform/Console.h"

#include <algorithm>
#include <cstdio>

namespace tolvane::cli {

DeclaredColumns ResolveDeclaredColumns(const Options& options, const std::vector<std::string>& listed,
                                       const std::vector<ProcedureName>& procedures,
                                       const std::vector<std::size_t>& chosen)
{
    DeclaredColumns declared;
    for (const auto& [procedure, columns] : options.declaredColumns) {
        Options one;
        one.procedures = {procedure};
        std::vector<std::size_t> at;
        try {
            at = ChooseProcedures(listed, one, procedures);
        } catch (const UsageError& e) {
            throw UsageError(std::string("resultColumns in the project file: ") + e.what());
        }
        if (at.empty() || std::find(chosen.begin(), chosen.end(), at.front()) == chosen.end())
            throw UsageError("resultColumns in the project file names " + procedure +
                             ", which this run does not choose");
        declared[listed[at.front()]] = columns;
    }
    return declared;
}

void PrepareDescription(const DeclaredColumns& declared, ProcedureDescription& description)
{
    if (description.Failed())
        return;
    const std::string text = description.procedure.Text();
    if (const auto found = declared.find(text); found != declared.end()) {
        description.resultColumns = found->second;
        description.resultSetNote = {};
    }
    for (const std::string& remark : DescriptionRemarks(description))
        WriteText(stderr, Printable(text + ": " + remark) + "\n");
}

}  // namespace tolvane::cli
