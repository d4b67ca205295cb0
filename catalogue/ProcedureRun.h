#pragma once

#include "catalogue/FmtonlyProbe.h"
#include "database/DriverDiagnostic.h"
#include "description/ProcedureDescription.h"

#include <optional>
#include <string>
#include <vector>

namespace tolvane {

class CADODatabase;

// Learning result sets by running a procedure the user named, with the
// arguments the user gave, inside a transaction that is always rolled back:
//   SET XACT_ABORT ON; BEGIN TRANSACTION; <state>
// and only when that opened the transaction
//   <state>; EXEC [owner].[name] @P = <literal>, ...; <state>
// and then, as a command of its own, IF @@TRANCOUNT > 0 ROLLBACK TRANSACTION.
// <state> reads @@TRANCOUNT and CURRENT_TRANSACTION_ID(), so that a
// procedure that ended our transaction is known. Each result set's columns
// are read and its rows left unread.

// One argument as the project file gives it.
struct RunArgument {
    enum class Kind { Null, Number, Text, Boolean };
    std::string parameter;  // as written, with its "@"
    Kind kind = Kind::Null;
    std::string text;       // Number: its digits as written; Text: the text
    bool boolean = false;
    bool operator==(const RunArgument&) const = default;
};

// The T-SQL literal of a value for a parameter of this declared type
// (NULL, a number checked to be one, 0x hex, or N'text' with its quotes
// doubled), or none with the reason in `error`.
std::optional<std::string> ArgumentLiteral(const ParameterRow& declared, const RunArgument& value, std::string& error);

// The EXEC with its arguments by name, each one a declared parameter of the
// procedure; none with the reason in `error`.
std::optional<std::string> RunCallText(const ProcedureDescription& description, const std::vector<RunArgument>& arguments,
                                       std::string& error);
extern const char* const kRunBeginText;
std::string RunBatchText(const std::string& call);
inline constexpr const char* kRunRollbackText = "IF @@TRANCOUNT > 0 ROLLBACK TRANSACTION";

struct RunOutcome {
    enum class Kind { Learned, Refused, Failed, TimedOut, NotInTransaction };
    Kind kind = Kind::Failed;
    ResultSets sets;             // Learned: every set of the run, in order
    bool committed = false;      // it ended our transaction: its changes stay
    std::string report;          // the stderr line, without the procedure's name
};

// Runs the procedure on `connection` (a connection of its own, open), with
// `timeLimit` seconds for the run; `definition` (when known) tells a
// ROLLBACK from a COMMIT where the counts cannot.
RunOutcome RunToDescribe(CADODatabase& connection, const ProcedureDescription& description,
                         const std::vector<RunArgument>& arguments, int timeLimit,
                         const std::optional<std::string>& definition);

}  // namespace tolvane
