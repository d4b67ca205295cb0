#pragma once

#include "database/DriverDiagnostic.h"
#include "description/ProcedureDescription.h"

#include <string>
#include <vector>

namespace tolvane {

class CADORecordset;

// The ODBC SQL type and column size the driver reports for a result
// column of this SQL Server type ("nvarchar(40)", "decimal(18,2)", ...).
struct OdbcColumnType {
    int sqlType = 0;
    long columnSize = 0;  // characters for national types; 0 for (max)
};
OdbcColumnType OdbcColumnTypeFor(const std::string& systemTypeName, long maxLength);

// The ADO type name and defined size of a described column, as the
// header's comments show them: money as Currency, the (max) types as the
// long types, date and time types as ADO's, datetimeoffset as text.
ResultColumnRow DescribedColumn(const std::string& name, const std::string& systemTypeName, long maxLength);

// Fills the result columns from sp_describe_first_result_set of the
// probe, as the probe would have shown it. When the server says it cannot
// determine them (ColumnsUnknown, with its message in `reason`), or the
// answer could not be read to its end (Failed), they stay empty.
enum class DescribeOutcome { Described, ColumnsUnknown, Failed };
DescribeOutcome DescribeFirstResultSet(CADORecordset& recordset, const std::string& probe,
                                       std::vector<ResultColumnRow>& columns, std::string& reason);

// What a failed sp_describe_first_result_set means for the description,
// whether it was sent alone or in a batch (ClassifyDescribeFailure's rule;
// the server's message in `reason` when the columns are unknown).
DescribeOutcome DescribeOutcomeOfFailure(const DriverDiagnostic& diagnostic, std::string& reason);

// The columns of the open answer of sp_describe_first_result_set, read to
// its end (left open: a batch's next answers follow); Failed (and no columns) when it could not be read.
DescribeOutcome ReadDescribedColumns(CADORecordset& recordset, std::vector<ResultColumnRow>& columns);

}  // namespace tolvane
