#pragma once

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

}  // namespace tolvane
