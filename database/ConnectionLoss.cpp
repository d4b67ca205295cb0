#include "database/ConnectionLoss.h"

namespace tolvane {

FailureKind ClassifyFailure(const DriverDiagnostic& diagnostic)
{
    const std::string& state = diagnostic.sqlState;
    if (state.rfind("08", 0) == 0 || state == "01000")
        return FailureKind::ConnectionLost;
    if (state.rfind("HYT", 0) == 0)
        return FailureKind::TimedOut;
    // The driver's cancel (a stop, the window's Cancel): no answer of the server either.
    if (state == "HY008")
        return FailureKind::Cancelled;
    return FailureKind::Refused;
}

std::string LoginFailureCause(const DriverDiagnostic& diagnostic)
{
    // SQL Server refuses a wrong login, a wrong password and a login
    // without access alike (18456), on purpose; FreeTDS files it under 42000.
    constexpr long kLoginFailed = 18456;
    // FreeTDS's "Unable to connect" (08S01), where the driver for Windows says 08001.
    constexpr long kFreeTdsUnableToConnect = 20009;
    const std::string& state = diagnostic.sqlState;
    if (state == "28000" || diagnostic.nativeError == kLoginFailed)
        return "login refused (wrong login or password, or no access)";
    if (state == "08001" || diagnostic.nativeError == kFreeTdsUnableToConnect)
        return "the server did not answer";
    if (state == "HYT00")
        return "the login timed out";
    return {};
}

}  // namespace tolvane
