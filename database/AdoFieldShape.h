#pragma once

#include <cstdint>

namespace tolvane {

// What ADO reports for a column: its DataTypeEnum value and DefinedSize.
struct AdoFieldShape {
    int type = 0;
    int definedSize = 0;
    bool operator==(const AdoFieldShape&) const = default;
};

// From the column's ODBC SQL type and column size (characters for the
// national types, bytes otherwise; 0 for a (max) column).
AdoFieldShape AdoFieldShapeFor(int odbcSqlType, std::uint64_t columnSize);

}  // namespace tolvane
