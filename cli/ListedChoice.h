#pragma once

#include "catalogue/NamePattern.h"
#include "cli/Options.h"
#include "description/ProcedureName.h"

#include <cstddef>
#include <string>
#include <vector>

namespace tolvane {
class SortedNameList;
}

namespace tolvane::cli {

// The chosen procedures among the listed texts (each one's owner and own name
// beside it in `procedures`), as positions: first each --procedure in the order given (an
// exact match, else the one that differs only in letter case), then, for
// --all or --include, every listed text the patterns let through, in list
// order; --all alone leaves out the server's own procedures and those its
// tools ship. Each text is
// taken once. Throws UsageError for a name that is missing or ambiguous.
std::vector<std::size_t> ChooseListed(const std::vector<std::string>& listed,
                                      const std::vector<ProcedureName>& procedures, const Options& options);

// Throws UsageError naming the first --include pattern (or include of the
// project file) that matches none of the listed texts, so that a mistyped
// pattern cannot quietly choose nothing. --exclude and --owner may match nothing.
void RequireEveryIncludeMatches(const Options& options, const std::vector<std::string>& listed);

// Throws UsageError when --all (or a project file without include) finds
// no procedure at all but the server's own, before --exclude and --owner:
// a run that checks or writes nothing must not pass for one that did.
void RequireSomeProcedure(const Options& options, const std::vector<ProcedureName>& procedures);

// What the procedures come from, as messages name it.
std::string SourceName(const Options& options);

// The patterns of --all or --include with --exclude and --owner.
NameFilter PatternFilter(const Options& options);

// Whether the patterns take a listed procedure; --all alone leaves out the
// server's own procedures and those its tools ship.
bool TakenByPatterns(const Options& options, const NameFilter& filter, const std::string& text,
                     const ProcedureName& procedure);

// True when only patterns choose (no --procedure): the catalogue can then be
// read in one pass, each procedure taken or left as it comes.
bool ChoosesByPatternsOnly(const Options& options);

// --list: the items, one a line, those the patterns let through.
void PrintListed(const SortedNameList& items, const Options& options);

}  // namespace tolvane::cli
