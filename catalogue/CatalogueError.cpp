#include "catalogue/CatalogueError.h"

#include "database/AdoDatabase.h"

namespace tolvane {

CatalogueError ErrorOf(const OpenFailure& failure) { return {failure.text, failure.diagnostic}; }

// The one reader of the layer's diagnostic: above the catalogue a failure is a value.
CatalogueError LastErrorOf(const CADODatabase& database) { return {{}, database.LastDiagnostic()}; }

}  // namespace tolvane
