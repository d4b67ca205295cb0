#include "database/AdoFieldShape.h"

#include "vocabulary/TypeCodes.h"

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
    case odbc::kChar: return {ado::kChar, ByteSize(columnSize)};
    case odbc::kVarChar: return {ado::kVarChar, ByteSize(columnSize)};
    case odbc::kLongVarChar: return {ado::kLongVarChar, kLongBytes};
    case odbc::kWChar: return {ado::kWChar, CharacterSize(columnSize)};
    case odbc::kWVarChar: return {ado::kVarWChar, CharacterSize(columnSize)};
    case odbc::kWLongVarChar: return {ado::kLongVarWChar, kLongCharacters};
    case odbc::kBinary: return {ado::kBinary, ByteSize(columnSize)};
    case odbc::kVarBinary: return {ado::kVarBinary, ByteSize(columnSize)};
    case odbc::kLongVarBinary: return {ado::kLongVarBinary, kLongBytes};
    case odbc::kBit: return {ado::kBoolean, 2};
    case odbc::kTinyInt: return {ado::kUnsignedTinyInt, 1};
    case odbc::kSmallInt: return {ado::kSmallInt, 2};
    case odbc::kInteger: return {ado::kInteger, 4};
    case odbc::kBigInt: return {ado::kBigInt, 8};
    case odbc::kReal: return {ado::kSingle, 4};
    case odbc::kFloat:
    case odbc::kDouble: return {ado::kDouble, 8};
    case odbc::kNumeric:
    case odbc::kDecimal: return {ado::kNumeric, 19};
    case odbc::kDateTime:
    case odbc::kTypeDate: return {ado::kDBDate, 6};
    case odbc::kTime:
    case odbc::kTypeTime:
    case odbc::kSsTime2: return {ado::kDBTime, 6};
    case odbc::kTimestamp:
    case odbc::kTypeTimestamp: return {ado::kDBTimeStamp, 16};
    case odbc::kGuid: return {ado::kGUID, 16};
    case odbc::kSsVariant: return {ado::kVariant, 8016};
    case odbc::kSsXml: return {ado::kLongVarWChar, kLongCharacters};
    default: return {ado::kVariant, Size32(columnSize)};
    }
}

}  // namespace tolvane
