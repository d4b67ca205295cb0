#pragma once

#include "database/DriverDiagnostic.h"

#include <string>

namespace tolvane {

class CADODatabase;
struct OpenFailure;

// A failure below the catalogue, as the one value its callers get: the
// database layer's text where it has one for the user (the open error), and
// the driver's reason (the password masked).
struct CatalogueError {
    std::string text;
    DriverDiagnostic diagnostic;
};

CatalogueError ErrorOf(const OpenFailure& failure);
// The failure of the connection's last failed command.
CatalogueError LastErrorOf(const CADODatabase& database);

}  // namespace tolvane
