#include "catalogue/ShippedProcedures.h"

#include "catalogue/RecordsetReading.h"
#include "database/AdoRecordset.h"

namespace tolvane {

namespace {
// sys.procedures holds the database's own procedures (the sys schema's live in
// the resource database), so only those added to user schemas are listed.
constexpr const char* kShippedQuery =
    "SELECT SCHEMA_NAME(schema_id) AS owner, name FROM sys.procedures WHERE is_ms_shipped = 1";
}  // namespace

ShippedProcedures LoadShippedProcedures(CADODatabase& database)
{
    ShippedProcedures shipped;
    CADORecordset recordset(&database, 500);
    if (!recordset.Open(kShippedQuery))
        return shipped;
    try {
        while (!recordset.m_pRecordset->IsEOF()) {
            std::string owner, name;
            if (recordset.GetFieldText("owner", owner) && recordset.GetFieldText("name", name))
                shipped.names.insert({owner, name});
            if (!recordset.MoveNext()) {
                // What was read is not all: nothing is taken as shipped.
                shipped.names.clear();
                return shipped;
            }
        }
        CloseIfOpen(recordset);
        shipped.read = true;
    } catch (const ComError&) {
        // What was read is not all: nothing is taken as shipped.
        shipped.names.clear();
    }
    return shipped;
}

}  // namespace tolvane
