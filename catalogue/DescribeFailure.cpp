#include "catalogue/DescribeFailure.h"

#include "database/AdoDatabase.h"
#include "database/ConnectionLoss.h"

namespace tolvane {

DescribeFailure ClassifyDescribeFailure(long nativeError, const std::string& sqlState, const std::string& message)
{
    // A lost connection or a timeout is no answer of the server, whatever number it carries.
    if (ClassifyFailure(DriverDiagnostic{sqlState, nativeError, message}) != FailureKind::Refused)
        return DescribeFailure::DescriptionFailed;
    if (nativeError >= 11500 && nativeError <= 11599)
        return DescribeFailure::ColumnsUnknown;
    return DescribeFailure::DescriptionFailed;
}

bool EndsBatch(const CADODatabase& database, const DriverDiagnostic& diagnostic)
{
    constexpr long kDeadlockVictim = 1205;
    return ClassifyFailure(diagnostic) != FailureKind::Refused || diagnostic.nativeError == kDeadlockVictim ||
           database.ConnectionLost();
}

std::string ServerMessageText(const std::string& message)
{
    std::size_t from = 0;
    while (from < message.size() && message[from] == '[') {
        const std::size_t close = message.find(']', from);
        if (close == std::string::npos)
            break;
        from = close + 1;
    }
    return message.substr(from);
}

}  // namespace tolvane
