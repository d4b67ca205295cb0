#include "cli/ListedChoice.h"

#include "cli/ErrorOutput.h"
#include "cli/ProcedureChoice.h"

#include <unordered_set>

namespace tolvane::cli {

std::vector<std::size_t> ChooseListed(const std::vector<std::string>& listed, const Options& options)
{
    std::vector<std::size_t> chosen;
    std::unordered_set<std::string> taken;
    const auto take = [&](std::size_t at) {
        if (taken.insert(listed[at]).second)
            chosen.push_back(at);
    };

    for (const std::string& name : options.procedures) {
        const std::vector<std::size_t> found = FindListedName(listed, name);
        if (found.empty())
            throw UsageError("no procedure named \"" + name + "\"");
        for (const std::size_t at : found) {
            if (listed[at] != listed[found.front()]) {
                std::string candidates;
                for (const std::size_t other : found)
                    candidates += (candidates.empty() ? "" : ", ") + listed[other];
                throw UsageError("\"" + name + "\" is ambiguous: it differs only in letter case from " + candidates);
            }
        }
        take(found.front());
    }

    if (options.all || !options.includes.empty()) {
        const NameFilter filter = PatternFilter(options);
        for (std::size_t i = 0; i < listed.size(); ++i) {
            if (filter.Passes(listed[i]))
                take(i);
        }
    }
    return chosen;
}

NameFilter PatternFilter(const Options& options)
{
    return {options.all ? std::vector<std::string>{} : options.includes, options.excludes, options.owners};
}

bool ChoosesByPatternsOnly(const Options& options)
{
    return options.procedures.empty() && (options.all || !options.includes.empty());
}

void PrintListed(const std::vector<std::string>& listed, const Options& options)
{
    const NameFilter filter{options.includes, options.excludes, options.owners};
    for (const std::string& text : listed) {
        if (filter.Passes(text) && !PrintLine(text))
            return;
    }
}

}  // namespace tolvane::cli
