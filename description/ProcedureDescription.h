#pragma once

#include "description/ProcedureName.h"

#include <string>
#include <vector>

namespace tolvane {

// One parameter as the catalogue lists it. The texts stay as listed: the
// output shows them as they stand (a size such as "abc" included).
struct ParameterRow {
    std::string name;       // with its leading "@"; row 0 is the return value
    std::string direction;  // the direction name: "INPUT", "OUTPUT", "RETURN_VALUE", ...
    std::string type;       // the server's own type name
    std::string size;       // the length the catalogue reports
    long odbcType = 0;      // the ODBC SQL data type code

    // A table-valued parameter: classic ADO cannot pass a table.
    bool IsTableValued() const { return odbcType == kSqlSsTable; }
    static constexpr long kSqlSsTable = -153;
};

// One column of the procedure's first result set.
struct ResultColumnRow {
    std::string name;  // as the result set gives it; may be empty
    std::string type;  // the ADO type name
    std::string size;  // the defined size
};

// One procedure as it was described: made once (by the live loader or the
// catalogue file reader) and read by everything after (the generator, the
// snapshot, --check, the window's lists).
struct ProcedureDescription {
    ProcedureName procedure;
    std::vector<ParameterRow> parameters;  // row 0: the return value
    std::vector<ResultColumnRow> resultColumns;

    // What the describing learned. A failed description keeps its reason
    // (the command and the server's diagnostic) and gets no files.
    bool failed = false;
    std::string error;
    // What the result-column list cannot show: the server could not say
    // what the first result set holds (the calls still work), and why.
    struct ResultSetNote {
        bool columnsUnknown = false;
        std::string reason;  // the server's message
    } resultSetNote;
};

// The remarks a description gives its user, one line each, without the
// procedure's name: result columns the server could not determine, and
// parameters ADO cannot pass.
// Roughly the bytes a description holds, for bounding how many are kept at once.
inline std::size_t HeldBytes(const ProcedureDescription& d)
{
    std::size_t bytes = sizeof d + d.procedure.name.capacity() + d.procedure.owner.capacity() + d.error.capacity() +
                        d.resultSetNote.reason.capacity();
    for (const ParameterRow& p : d.parameters)
        bytes += sizeof p + p.name.capacity() + p.direction.capacity() + p.type.capacity() + p.size.capacity();
    for (const ResultColumnRow& c : d.resultColumns)
        bytes += sizeof c + c.name.capacity() + c.type.capacity() + c.size.capacity();
    return bytes;
}

std::vector<std::string> DescriptionRemarks(const ProcedureDescription& description);

}  // namespace tolvane
