#include "cli/ProcedureChoice.h"

#include "cli/ListedChoice.h"

namespace tolvane::cli {

std::vector<std::size_t> ChooseProcedures(const std::vector<std::string>& available, const Options& options,
                                          const std::vector<ProcedureName>& procedures)
{
    if (!options.all && options.procedures.empty() && options.includes.empty())
        throw UsageError("choose the procedures with --procedure NAME, --include PATTERN or --all");
    return ChooseListed(available, procedures, options);
}

}  // namespace tolvane::cli
