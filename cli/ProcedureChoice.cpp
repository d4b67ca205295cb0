#include "cli/ProcedureChoice.h"

#include "cli/ListedChoice.h"

#include <algorithm>

namespace tolvane::cli {

std::vector<std::size_t> ChooseProcedures(const std::vector<std::string>& available, const Options& options,
                                          const std::vector<ProcedureName>& procedures)
{
    if (!options.all && options.procedures.empty() && options.includes.empty())
        throw UsageError("choose the procedures with --procedure NAME, --include PATTERN or --all");
    return ChooseListed(available, procedures, options);
}

std::size_t ChosenPositionOf(const std::string& key, const std::string& procedure,
                             const std::vector<std::string>& listed, const std::vector<ProcedureName>& procedures,
                             const std::vector<std::size_t>& chosen)
{
    Options one;
    one.procedures = {procedure};
    std::vector<std::size_t> at;
    try {
        at = ChooseProcedures(listed, one, procedures);
    } catch (const UsageError& e) {
        throw UsageError(key + " in the project file: " + e.what());
    }
    if (at.empty() || std::find(chosen.begin(), chosen.end(), at.front()) == chosen.end())
        throw UsageError(key + " in the project file names " + procedure + ", which this run does not choose");
    return at.front();
}

}  // namespace tolvane::cli
