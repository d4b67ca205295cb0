#include "database/ConnectionLoss.h"

namespace tolvane {

FailureKind ClassifyFailure(const DriverDiagnostic& diagnostic)
{
    const std::string& state = diagnostic.sqlState;
    if (state.rfind("08", 0) == 0 || state == "01000")
        return FailureKind::ConnectionLost;
    if (state.rfind("HYT", 0) == 0)
        return FailureKind::TimedOut;
    return FailureKind::Refused;
}

}  // namespace tolvane
