#include "database/AdoFieldShape.h"

#include <climits>

namespace tolvane {
namespace {

constexpr int kLongBytes = 2147483647;
constexpr int kLongCharacters = 1073741823;

// A column size as ADO's 32-bit DefinedSize.
int Size32(std::uint64_t columnSize)
{
    return columnSize > static_cast<std::uint64_t>(INT_MAX) ? INT_MAX
                                                            : static_cast<int>(columnSize);
}

// SQL Server reports a (max) column with size 0 (or larger than fits).
bool IsUnlimited(std::uint64_t columnSize)
{
    return columnSize == 0 || columnSize >= static_cast<std::uint64_t>(kLongBytes);
}

int ByteSize(std::uint64_t columnSize)
{
    return IsUnlimited(columnSize) ? kLongBytes : Size32(columnSize);
}

int CharacterSize(std::uint64_t columnSize)
{
    return IsUnlimited(columnSize) || columnSize >= kLongCharacters ? kLongCharacters
                                                                    : Size32(columnSize);
}

}  // namespace

AdoFieldShape AdoFieldShapeFor(int odbcSqlType, std::uint64_t columnSize)
{
    switch (odbcSqlType) {
    case 1: return {129, ByteSize(columnSize)};        // CHAR
    case 12: return {200, ByteSize(columnSize)};       // VARCHAR
    case -1: return {201, kLongBytes};                 // LONGVARCHAR
    case -8: return {130, CharacterSize(columnSize)};  // WCHAR
    case -9: return {202, CharacterSize(columnSize)};  // WVARCHAR
    case -10: return {203, kLongCharacters};           // WLONGVARCHAR
    case -2: return {128, ByteSize(columnSize)};       // BINARY
    case -3: return {204, ByteSize(columnSize)};       // VARBINARY
    case -4: return {205, kLongBytes};                 // LONGVARBINARY
    case -7: return {11, 2};                           // BIT
    case -6: return {17, 1};                           // TINYINT
    case 5: return {2, 2};                             // SMALLINT
    case 4: return {3, 4};                             // INTEGER
    case -5: return {20, 8};                           // BIGINT
    case 7: return {4, 4};                             // REAL
    case 6:                                            // FLOAT
    case 8: return {5, 8};                             // DOUBLE
    case 2:                                            // NUMERIC
    case 3: return {131, 19};                          // DECIMAL
    case 9:                                            // DATE (ODBC 2)
    case 91: return {133, 6};                          // TYPE_DATE
    case 10:                                           // TIME (ODBC 2)
    case 92:                                           // TYPE_TIME
    case -154: return {134, 6};                        // SQL Server time
    case 11:                                           // TIMESTAMP (ODBC 2)
    case 93: return {135, 16};                         // TYPE_TIMESTAMP
    case -11: return {72, 16};                         // GUID
    case -150: return {12, 8016};                      // SQL Server sql_variant
    case -152: return {203, kLongCharacters};          // SQL Server xml
    default: return {12, Size32(columnSize)};
    }
}

}  // namespace tolvane
