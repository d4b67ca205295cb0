#pragma once

#include "database/DriverDiagnostic.h"

namespace tolvane {

// What a failed call's diagnostic says happened: the server answered with
// a refusal, the wait for its answer ran out, or the connection is gone.
enum class FailureKind { Refused, TimedOut, Cancelled, ConnectionLost };

// The one place that tells these apart. Drivers report a lost connection as
// a connection exception (class 08, such as 08S01 "Communication link
// failure"); FreeTDS also reports the end of the stream as a warning
// (01000) with a number of its own (20017 "Unexpected EOF from the server",
// 20004 read or 20006 write failed).
FailureKind ClassifyFailure(const DriverDiagnostic& diagnostic);

// Why a login failed, in the user's words, from the diagnostic's SQLSTATE
// and native error rather than the driver's text; empty when neither says.
std::string LoginFailureCause(const DriverDiagnostic& diagnostic);

}  // namespace tolvane
