#pragma once

#include "catalogue/ProcedureName.h"
#include "generator/lists/ListColumns.h"

#include <string>
#include <vector>

namespace tolvane {

class CADODatabase;
class CADORecordset;
class RowTable;

struct DescriptionResult {
    bool parametersRead = false;   // the parameter query ran to its end
    bool noexecAccepted = false;
    bool probeOpened = false;
    bool described = false;        // result columns came from sp_describe_first_result_set
    bool failed = false;           // some command failed (for the command line)
    std::string error;             // the first failure: command and driver diagnostic

    void Fail(const CADORecordset& recordset, const std::string& command);
};

// The command texts, in the order they are sent. The parameter query asks
// for this one procedure, not for the names its text would match as a pattern.
std::string ParameterQueryText(const ProcedureName& procedure);
std::string ProbeText(const ProcedureName& procedure, int parameterRows);
std::string DescribeFirstResultSetText(const std::string& probe);

// Fills both lists from the catalogue, over this one connection. An empty
// name sends nothing and leaves the lists as they are.
DescriptionResult LoadProcedureDescription(CADODatabase& database, const ProcedureName& procedure,
                                           RowTable& parameterList, RowTable& resultList);

}  // namespace tolvane
