#pragma once

#include <string>

namespace tolvane {

class CADODatabase;
struct DriverDiagnostic;

// What a failed sp_describe_first_result_set means for the description.
enum class DescribeFailure {
    // The server compiled the procedure but cannot tell its first result set
    // (a temp table, dynamic SQL, branches that disagree, ...): the calls work,
    // the columns are unknown.
    ColumnsUnknown,
    // Anything else (permission denied, a deadlock, a lost connection or a
    // timeout): the description failed, as a failed parameter query does.
    DescriptionFailed,
};

// The one rule, by the first diagnostic record of the failure: the
// "metadata could not be determined" family, native errors 11500 to 11599,
// leaves the columns unknown; every other error fails the description.
DescribeFailure ClassifyDescribeFailure(long nativeError, const std::string& sqlState, const std::string& message);

// An error in a batch after which nothing of it comes or can be trusted,
// and which is no answer about the statement it came in: a lost connection,
// a timeout, a cancel, or being chosen as a deadlock's victim (asked again,
// it may well be answered).
bool EndsBatch(const CADODatabase& database, const DriverDiagnostic& diagnostic);

// The server's own words in a driver's message: without the driver's
// bracketed tags ("[FreeTDS][SQL Server]").
std::string ServerMessageText(const std::string& message);

}  // namespace tolvane
