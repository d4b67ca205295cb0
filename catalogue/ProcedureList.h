#pragma once

#include "catalogue/CatalogueError.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace tolvane {

class CADODatabase;
class SortedNameList;
struct ShippedProcedures;

struct ProcedureListResult {
    bool opened = false;      // "sp_stored_procedures" could be opened
    bool reachedEnd = false;  // the listing ran to the end of the rows: enable the box
    std::size_t rows = 0;
    std::optional<CatalogueError> failure;  // why the listing did not reach its end
};

// The item of a PROCEDURE_NAME field: the text before its last semicolon.
std::string ProcedureItemText(const std::string& procedureNameField);

// Empties the box and refills it from "sp_stored_procedures"; each item
// keeps the procedure's owner, and is marked as shipped when `shipped` has it.
ProcedureListResult LoadProcedureList(CADODatabase& database, SortedNameList& procedureBox,
                                      const std::function<void(std::size_t)>& onRow = {},
                                      const ShippedProcedures* shipped = nullptr);

}  // namespace tolvane
