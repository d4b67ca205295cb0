#include "cli/ProcedureChoice.h"

#include <algorithm>
#include <unordered_map>

namespace tolvane::cli {

std::vector<std::size_t> ChooseProcedures(const std::vector<std::string>& available, const Options& options)
{
    std::vector<std::size_t> chosen;
    if (options.all) {
        for (std::size_t i = 0; i < available.size(); ++i)
            chosen.push_back(i);
        return chosen;
    }
    if (options.procedures.empty())
        throw UsageError("choose the procedures with --procedure NAME or --all");

    std::unordered_map<std::string, std::size_t> first;
    for (std::size_t i = available.size(); i-- > 0;)
        first[available[i]] = i;
    for (const std::string& name : options.procedures) {
        const auto found = first.find(name);
        if (found == first.end())
            throw UsageError("no procedure named \"" + name + "\"");
        // Naming a procedure twice asks for its files once.
        if (std::find(chosen.begin(), chosen.end(), found->second) == chosen.end())
            chosen.push_back(found->second);
    }
    return chosen;
}

}  // namespace tolvane::cli
