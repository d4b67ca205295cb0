#pragma once

#include "database/DriverDiagnostic.h"
#include "description/ProcedureDescription.h"

#include <string>
#include <vector>

namespace tolvane {

class CADODatabase;
class CADORecordset;

struct DescriptionResult {
    bool parametersRead = false;   // the parameter query ran to its end
    bool noexecAccepted = false;
    bool probeOpened = false;
    bool described = false;        // result columns came from sp_describe_first_result_set
};

// Records a failed command in the description (its first failure is kept):
// the command and the driver's diagnostic.
void FailDescription(ProcedureDescription& description, const CADORecordset& recordset, const std::string& command);
void FailDescription(ProcedureDescription& description, const DriverDiagnostic& diagnostic,
                     const std::string& command);
// A failed sp_describe_first_result_set, marked as the server's refusal
// when it is the description's first failure and the server answered.
void FailResultSetDescription(ProcedureDescription& description, const DriverDiagnostic& diagnostic);

// One row of sp_sproc_columns, as the current row of its answer gives it.
ParameterRow ParameterRowAt(CADORecordset& recordset);
// The procedure the current row of sp_sproc_columns's answer belongs to.
ProcedureName ProcedureOfRow(CADORecordset& recordset);
// Whether the current row of sp_sproc_columns's answer is one of this procedure's.
bool RowIsOf(CADORecordset& recordset, const ProcedureName& procedure);

// The shape of the open result (name, ADO type name, defined size of each
// field), no row read; raises as the field calls do.
std::vector<ResultColumnRow> ColumnsOfOpenResult(CADORecordset& recordset);

// A Unicode literal of T-SQL, N'...' with its quotes doubled: a name outside
// the database's code page must arrive whole, and no name can end it early.
std::string NationalLiteral(const std::string& text);

// The command texts, in the order they are sent. The parameter query asks
// for this one procedure, not for the names its text would match as a pattern.
std::string ParameterQueryText(const ProcedureName& procedure);
std::string ProbeText(const ProcedureName& procedure, const std::vector<ParameterRow>& parameters);

// A catalogue row's ODBC type and size as the parameter was declared: sizes in
// characters for the Unicode types, the long types for (max) and xml, and date
// and time types by their name (the server reports them as SQL_WVARCHAR).
void DecideDeclaredType(ParameterRow& row);
std::string DescribeFirstResultSetText(const std::string& probe);

// Only the parameter query of that description, on a recordset of its own,
// into its parameters (and its failure): true when it ran to its end.
bool LoadParameterRows(CADODatabase& database, const ProcedureName& procedure, ProcedureDescription& description,
                       DescriptionResult& result);

// Describes the procedure from the catalogue, over this one connection, into
// `description` (its rows, and its failure if any); the result says how far
// the commands got. An empty name sends
// nothing and leaves the description as it is.
DescriptionResult LoadProcedureDescription(CADODatabase& database, const ProcedureName& procedure,
                                           ProcedureDescription& description);

}  // namespace tolvane
