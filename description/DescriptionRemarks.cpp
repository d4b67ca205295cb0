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

}  // namespace tolvane
