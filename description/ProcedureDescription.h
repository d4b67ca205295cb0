#pragma once

#include "description/ProcedureName.h"
#include "vocabulary/Direction.h"
#include "vocabulary/TypeCodes.h"

#include <cstddef>
#include <string>
#include <vector>

namespace tolvane {

// A size as the catalogue lists it: the output shows the text as it stands
// (a size such as "abc" included), the generated call passes the number.
struct ListedSize {
    std::string text;
    long long value = 0;  // 0 when the text is no decimal integer

    static ListedSize Of(long long number) { return {std::to_string(number), number}; }
    static ListedSize OfText(std::string text);
    // The text is a decimal integer that fits.
    bool IsNumber() const;
    bool operator==(const ListedSize&) const = default;
};

// One parameter as the catalogue lists it. The texts stay as listed.
struct ParameterRow {
    std::string name;  // with its leading "@"; row 0 is the return value
    Direction direction = Direction::Unknown;
    std::string type;  // the server's own type name
    ListedSize size;   // the length the catalogue reports
    long odbcType = 0;  // the ODBC SQL data type code (odbc::)

    // A table-valued parameter: classic ADO cannot pass a table.
    bool IsTableValued() const { return odbcType == odbc::kSsTable; }
};

// One column of a result set the procedure returns.
struct ResultColumnRow {
    std::string name;  // as the result set gives it; may be empty
    std::string type;  // the ADO type name
    ListedSize size;   // the defined size
};

// One procedure as it was described: made once (by the live loader or the
// catalogue file reader) and read by everything after (the generator, the
// snapshot, --check, the window's lists).
struct ProcedureDescription {
    ProcedureName procedure;
    std::vector<ParameterRow> parameters;  // row 0: the return value
    // The result sets in the order the procedure returns them: the first,
    // then those after it (most procedures return one, or none).
    std::vector<ResultColumnRow> resultColumns;
    std::vector<std::vector<ResultColumnRow>> furtherResultSets;

    // What the describing learned. A failed description keeps its reason
    // (the command and the server's diagnostic) and gets no files; the
    // first failure is the one kept.
    std::string error;
    bool Failed() const { return !error.empty(); }
    void Fail(const std::string& reason)
    {
        if (error.empty())
            error = reason;
    }
    // The failure is the server's refusal to describe the result sets (a
    // permission, a deadlock, a missing object), after the parameters were
    // read whole: result sets the user declares can stand in for them.
    bool resultSetsRefused = false;
    // What the result-column list cannot show: the server could not say
    // what the first result set holds (the calls still work), and why.
    struct ResultSetNote {
        bool columnsUnknown = false;
        std::string reason;  // the server's message
    } resultSetNote;

    // The first set counts even when its columns are unknown, once a later one is known.
    std::size_t ResultSetCount() const
    {
        return furtherResultSets.empty() ? (resultColumns.empty() ? 0 : 1) : 1 + furtherResultSets.size();
    }
    // The columns of the set at `set`, counted from 0 (below ResultSetCount()).
    const std::vector<ResultColumnRow>& ResultSet(std::size_t set) const
    {
        return set == 0 ? resultColumns : furtherResultSets[set - 1];
    }
    // Where learned result sets came from: "fmtonly" (a probe with SET
    // FMTONLY ON) or "run" (the procedure ran); empty for described or
    // declared ones. A run that ended its transaction itself says so.
    std::string resultSetSource;
    std::string runWarning;
};

// Roughly the bytes a description holds, for bounding how many are kept at once.
inline std::size_t HeldBytes(const ProcedureDescription& d)
{
    std::size_t bytes = sizeof d + d.procedure.name.capacity() + d.procedure.owner.capacity() + d.error.capacity() +
                        d.resultSetNote.reason.capacity();
    for (const ParameterRow& p : d.parameters)
        bytes += sizeof p + p.name.capacity() + p.type.capacity() + p.size.text.capacity();
    bytes += d.resultSetSource.capacity() + d.runWarning.capacity();
    const auto countSet = [&bytes](const std::vector<ResultColumnRow>& set) {
        for (const ResultColumnRow& c : set)
            bytes += sizeof c + c.name.capacity() + c.type.capacity() + c.size.text.capacity();
    };
    countSet(d.resultColumns);
    for (const std::vector<ResultColumnRow>& set : d.furtherResultSets)
        countSet(set);
    return bytes;
}

// The remarks a description gives its user, one line each, without the
// procedure's name: result columns the server could not determine, and
// parameters ADO cannot pass.
std::vector<std::string> DescriptionRemarks(const ProcedureDescription& description);

// How many result sets the description holds and their columns, such as
// "2 result sets: 5 and 3 columns".
std::string ResultSetCounts(const ProcedureDescription& description);

}  // namespace tolvane
