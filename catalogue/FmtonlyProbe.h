#pragma once

#include "catalogue/DefinitionReading.h"
#include "database/DriverDiagnostic.h"
#include "description/ProcedureDescription.h"

#include <optional>
#include <string>
#include <vector>

namespace tolvane {

class CADODatabase;

// Learning a procedure's result sets from SET FMTONLY ON, where that is
// right: its text is read first, and a procedure whose text (or a module
// it references) mentions FMTONLY is never probed. Every batch below is one
// round trip for all the procedures it names.

using ResultSets = std::vector<std::vector<ResultColumnRow>>;

// What the server says of a procedure's text and the modules it references.
struct ProcedureDefinition {
    bool answered = false;  // false: the batch ended before its answer
    std::optional<std::string> definition;  // none: encrypted, or not to be read
    std::vector<ReferencedModule> references;
};

// OBJECT_DEFINITION of each procedure, then what it references with their
// definitions (sys.sql_expression_dependencies), two statements each.
std::string DefinitionBatchText(const std::vector<ProcedureName>& procedures);
std::vector<ProcedureDefinition> ReadDefinitions(CADODatabase& database, const std::vector<ProcedureName>& procedures);

// The name a marker result carries between probes: a result set of one
// column of this name and one row, the probe's number.
inline constexpr const char* kProbeMarker = "tolvane_probe";

// Each probe between SET FMTONLY ON and OFF, after a marker with FMTONLY
// off (so that its row comes) that tells whose sets follow; the last marker
// says the batch was read to its end.
std::string FmtonlyBatchText(const std::vector<std::string>& probes);

// The sets FMTONLY showed for one probe.
struct FmtonlyAnswer {
    bool answered = false;  // the marker after it came
    ResultSets sets;
    std::optional<DriverDiagnostic> error;  // the first error it raised (208: a temp table it creates)
};

// That batch inside a transaction it rolls back at its end: FMTONLY runs
// nothing, but a module the guard could not read might turn it off and run
// a statement for real.
std::string FmtonlyTransactionText(const std::vector<std::string>& probes);

// Sends the probes in that one batch and reads their sets. FMTONLY is off
// and the transaction rolled back afterwards, even when an error ended the
// batch before its own SET FMTONLY OFF (two more commands then, on the
// same connection).
std::vector<FmtonlyAnswer> ProbeWithFmtonly(CADODatabase& database, const std::vector<std::string>& probes);

// What comes of learning one procedure's sets.
struct FmtonlyVerdict {
    enum class Kind { Used, Suggested, Refused, Failed };
    Kind kind = Kind::Failed;
    ResultSets sets;      // Used: every set, in order; Suggested: what FMTONLY showed
    std::string report;   // the stderr line, without the procedure's name
};
FmtonlyVerdict JudgeFmtonly(const ProcedureDefinition& definition, const FmtonlyAnswer* answer);

// The project file's "resultSets" entry for these sets, a JSON fragment to paste.
std::string ResultSetsSuggestion(const ProcedureName& procedure, const ResultSets& sets);

// The whole road for these descriptions (parameters read): definitions,
// refusals, probes of the rest, verdicts in the same order.
std::vector<FmtonlyVerdict> LearnWithFmtonly(CADODatabase& database, const std::vector<ProcedureDescription>& descriptions);

}  // namespace tolvane
