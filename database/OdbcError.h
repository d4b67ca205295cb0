#pragma once

#include "database/ComError.h"
#include "database/DriverDiagnostic.h"

#include <utility>

namespace tolvane {

// A failed call with what the driver (or this layer) said about it.
class OdbcError : public ComError {
public:
    OdbcError(HRESULT status, DriverDiagnostic diagnostic)
        : ComError(status), m_diagnostic(std::move(diagnostic))
    {
    }
    const DriverDiagnostic& Diagnostic() const { return m_diagnostic; }

private:
    DriverDiagnostic m_diagnostic;
};

}  // namespace tolvane
