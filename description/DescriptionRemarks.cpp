#include "description/ProcedureDescription.h"

namespace tolvane {

std::vector<std::string> DescriptionRemarks(const ProcedureDescription& description)
{
    std::vector<std::string> remarks;
    if (description.Failed())
        return remarks;
    for (const ParameterRow& p : description.parameters) {
        if (p.IsTableValued())
            remarks.push_back("parameter " + p.name + " is a table-valued parameter (" + p.type +
                              "), which ADO cannot pass");
    }
    if (description.resultSetNote.columnsUnknown)
        remarks.push_back("result columns could not be determined: " + description.resultSetNote.reason +
                          "; declare them under \"resultColumns\" in the project file");
    return remarks;
}

std::string ResultSetCounts(const ProcedureDescription& description)
{
    const std::size_t sets = description.ResultSetCount();
    if (sets == 0)
        return "no result set";
    if (sets == 1) {
        const std::size_t columns = description.resultColumns.size();
        return "1 result set: " + std::to_string(columns) + (columns == 1 ? " column" : " columns");
    }
    std::string text = std::to_string(sets) + " result sets: ";
    for (std::size_t set = 0; set < sets; ++set)
        text += (set == 0 ? "" : set + 1 == sets ? " and " : ", ") + std::to_string(description.ResultSet(set).size());
    return text + " columns";
}

}  // namespace tolvane
