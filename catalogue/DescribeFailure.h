#pragma once

#include <string>

namespace tolvane {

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

// The server's own words in a driver's message: without the driver's
// bracketed tags ("[FreeTDS][SQL Server]").
std::string ServerMessageText(const std::string& message);

}  // namespace tolvane
