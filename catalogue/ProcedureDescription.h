#pragma once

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

// The command texts, in the order they are sent.
std::string ParameterQueryText(const std::string& procedure);
std::string ProbeText(const std::string& procedure, int parameterRows);
std::string DescribeFirstResultSetText(const std::string& probe);

// Fills both lists from the catalogue. An empty name sends nothing and
// leaves the lists as they are.
DescriptionResult LoadProcedureDescription(CADODatabase& database, const std::string& procedure,
                                           RowTable& parameterList, RowTable& resultList);

}  // namespace tolvane
