#pragma once

#include "description/ProcedureName.h"

#include <set>
#include <string>
#include <utility>

namespace tolvane {

class CADODatabase;

// The database's procedures that are marked as shipped by Microsoft
// (sys.objects.is_ms_shipped), such as the diagram procedures that the
// management tools add to dbo: sp_stored_procedures does not tell them apart.
struct ShippedProcedures {
    bool read = false;  // the answer was read to its end
    std::set<std::pair<std::string, std::string>> names;  // owner, name

    bool Contains(const ProcedureName& procedure) const { return names.count({procedure.owner, procedure.name}) > 0; }
};

ShippedProcedures LoadShippedProcedures(CADODatabase& database);

}  // namespace tolvane
