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

// Fills the result columns from sp_describe_first_result_set of the
// probe, as the probe would have shown it. When the server cannot describe
// it, or the answer could not be read to its end, they stay empty.
enum class DescribeOutcome { Described, NotDescribable, Failed };
DescribeOutcome DescribeFirstResultSet(CADORecordset& recordset, const std::string& probe,
                                       std::vector<ResultColumnRow>& columns);

// What a failed sp_describe_first_result_set means for the description,
// whether it was sent alone or in a batch: the one place that decides it.
DescribeOutcome DescribeOutcomeOfFailure(const DriverDiagnostic& diagnostic);

// The columns of the open answer of sp_describe_first_result_set, read to
// its end (left open: a batch's next answers follow); Failed (and no columns) when it could not be read.
DescribeOutcome ReadDescribedColumns(CADORecordset& recordset, std::vector<ResultColumnRow>& columns);

}  // namespace tolvane
