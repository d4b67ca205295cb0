#pragma once

#include "cli/Options.h"
#include "description/ProcedureDescription.h"

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace tolvane::cli {

// The project file's declared result sets, by the procedure's text as the
// lists show it.
using DeclaredColumns = std::map<std::string, ResultSetDeclaration>;

// Matches each declared procedure as --procedure matches a name among the
// listed texts; throws UsageError for one that is not listed, that the run
// does not choose (`chosen`, positions among `listed`), or that is declared
// twice (under resultColumns and resultSets, or by two of its names).
DeclaredColumns ResolveDeclaredColumns(const Options& options, const std::vector<std::string>& listed,
                                       const std::vector<ProcedureName>& procedures,
                                       const std::vector<std::size_t>& chosen);

// What every run does with a description before its sink takes it: the
// declared sets replace the described ones (the user's word wins and the
// note that they were unknown goes; resultColumns replaces the first set
// only), then each remark goes to stderr as "<procedure>: <remark>", and a
// procedure whose sets all came from resultSets is named there too. A failed
// description is left as it is, unless the server refused to describe its
// result sets and the project file declares them: then they stand in, and
// the refusal goes to stderr.
void PrepareDescription(const DeclaredColumns& declared, ProcedureDescription& description);

}  // namespace tolvane::cli
