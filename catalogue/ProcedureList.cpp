#include "catalogue/ProcedureList.h"

#include "catalogue/RecordsetReading.h"
#include "catalogue/ShippedProcedures.h"
#include "database/AdoRecordset.h"
#include "catalogue/SortedNameList.h"

#include <vector>

namespace tolvane {

std::string ProcedureItemText(const std::string& procedureNameField)
{
    // The group number follows the last semicolon; without one nothing stands before it.
    const std::size_t semicolon = procedureNameField.rfind(';');
    return semicolon == std::string::npos ? std::string() : procedureNameField.substr(0, semicolon);
}

namespace {

ProcedureListResult ReadProcedureList(CADODatabase& database, SortedNameList& procedureBox,
                                      const std::function<void(std::size_t)>& onRow,
                                      const ShippedProcedures* shipped)
{
    ProcedureListResult result;
    CADORecordset recordset(&database, 500);
    procedureBox.ResetContent();
    if (!recordset.Open("sp_stored_procedures"))
        return result;
    result.opened = true;
    // Sorted into the box in one go: a long catalogue arrives in the server's order.
    std::vector<ProcedureName> names;
    struct AddOnExit {
        SortedNameList& box;
        std::vector<ProcedureName>& names;
        ~AddOnExit() { box.AddItems(std::move(names)); }
    } addOnExit{procedureBox, names};
    try {
        while (!recordset.m_pRecordset->IsEOF()) {
            ProcedureName item;
            if (recordset.GetFieldText("PROCEDURE_NAME", item.name)) {
                item.name = ProcedureItemText(item.name);
                // Without its owner a procedure outside dbo could not be described.
                recordset.GetFieldText("PROCEDURE_OWNER", item.owner);
                item.shipped = shipped && shipped->Contains(item);
                names.push_back(std::move(item));
            }
            ++result.rows;
            if (onRow)
                onRow(result.rows);
            // A failed move would read the same row again: the listing ends here.
            if (!recordset.MoveNext())
                return result;
        }
        CloseIfOpen(recordset);
        result.reachedEnd = true;
    } catch (const ComError&) {
        // The names read so far stay; the box is not enabled.
    }
    return result;
}

}  // namespace

ProcedureListResult LoadProcedureList(CADODatabase& database, SortedNameList& procedureBox,
                                      const std::function<void(std::size_t)>& onRow,
                                      const ShippedProcedures* shipped)
{
    ProcedureListResult result = ReadProcedureList(database, procedureBox, onRow, shipped);
    if (!result.reachedEnd)
        result.failure = LastErrorOf(database);
    return result;
}

}  // namespace tolvane
