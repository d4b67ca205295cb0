#include "cli/ListedChoice.h"

#include "description/ProcedureName.h"
#include "catalogue/SortedNameList.h"
#include "cli/ErrorOutput.h"
#include "cli/ProcedureChoice.h"

#include <algorithm>
#include <unordered_set>

namespace tolvane::cli {

namespace {

// The text in single quotes as a POSIX shell reads it back: each ' as '\''.
std::string ShellQuoted(const std::string& text)
{
    std::string quoted = "'";
    for (const char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

}  // namespace

std::vector<std::size_t> ChooseListed(const std::vector<std::string>& listed,
                                      const std::vector<ProcedureName>& procedures, const Options& options)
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
        RequireSomeProcedure(options, procedures);
        RequireEveryIncludeMatches(options, listed);
        const NameFilter filter = PatternFilter(options);
        for (std::size_t i = 0; i < listed.size(); ++i) {
            if (TakenByPatterns(options, filter, listed[i], procedures.at(i)))
                take(i);
        }
    }
    return chosen;
}

void RequireEveryIncludeMatches(const Options& options, const std::vector<std::string>& listed)
{
    if (options.all)
        return;  // --all drops the patterns of include
    for (const std::string& pattern : options.includes) {
        if (std::none_of(listed.begin(), listed.end(),
                         [&](const std::string& text) { return MatchesPattern(pattern, text); })) {
            std::string message = "no procedure matches --include " + ShellQuoted(pattern);
            if (!options.includesFrom.empty())
                message += " (include of " + options.includesFrom + ")";
            throw UsageError(message);
        }
    }
}

void RequireSomeProcedure(const Options& options, const std::vector<ProcedureName>& procedures)
{
    if (!options.all)
        return;
    if (std::any_of(procedures.begin(), procedures.end(),
                    [](const ProcedureName& procedure) { return !procedure.LeftOutOfAll(); }))
        return;
    const bool shipped = std::any_of(procedures.begin(), procedures.end(),
                                     [](const ProcedureName& procedure) { return procedure.shipped; });
    throw UsageError(SourceName(options) + ": no procedure found" +
                     (procedures.empty() ? std::string()
                      : shipped ? " but the server's own (sys, INFORMATION_SCHEMA) and those its tools ship"
                                : " but the server's own (sys, INFORMATION_SCHEMA)"));
}

std::string SourceName(const Options& options)
{
    if (options.fromFile == "-")
        return "standard input";
    if (!options.fromFile.empty())
        return options.fromFile;
    if (!options.server.empty())
        return options.database.empty() ? "the server " + options.server
                                        : "the database " + options.database + " on " + options.server;
    return "the database " + options.dsn;
}

bool TakenByPatterns(const Options& options, const NameFilter& filter, const std::string& text,
                     const ProcedureName& procedure)
{
    const bool everything = options.includes.empty();
    return (!everything || !procedure.LeftOutOfAll()) && filter.Passes(text, procedure.owner);
}

NameFilter PatternFilter(const Options& options)
{
    return {options.all ? std::vector<std::string>{} : options.includes, options.excludes, options.owners};
}

bool ChoosesByPatternsOnly(const Options& options)
{
    return options.procedures.empty() && (options.all || !options.includes.empty());
}

void PrintListed(const SortedNameList& items, const Options& options)
{
    RequireEveryIncludeMatches(options, items.Items());
    const NameFilter filter{options.includes, options.excludes, options.owners};
    std::size_t shipped = 0;
    for (int i = 0; i < items.GetCount(); ++i) {
        const std::string& text = items.Items()[static_cast<std::size_t>(i)];
        const ProcedureName procedure = items.GetItemData(i);
        if (!filter.Passes(text, procedure.owner))
            continue;
        if (!PrintLine(text))
            return;
        shipped += procedure.shipped ? 1 : 0;
    }
    if (shipped > 0)
        PrintError(std::to_string(shipped) + (shipped == 1 ? " procedure listed here is" : " procedures listed here are") +
                   " marked as shipped with SQL Server (such as the diagram procedures its tools add to dbo) and " +
                   "left out of --all");
}

}  // namespace tolvane::cli
