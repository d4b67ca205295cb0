#pragma once

// The type codes the catalogue reports and the generated code passes: ODBC
// SQL data types (SQL Server's own among them) and ADO DataTypeEnum values.
namespace tolvane {

namespace odbc {
inline constexpr long kChar = 1;
inline constexpr long kNumeric = 2;
inline constexpr long kDecimal = 3;
inline constexpr long kInteger = 4;
inline constexpr long kSmallInt = 5;
inline constexpr long kFloat = 6;
inline constexpr long kReal = 7;
inline constexpr long kDouble = 8;
inline constexpr long kDateTime = 9;  // SQL_DATE under ODBC 2
inline constexpr long kTime = 10;     // ODBC 2
inline constexpr long kTimestamp = 11;  // ODBC 2
inline constexpr long kVarChar = 12;
inline constexpr long kTypeDate = 91;
inline constexpr long kTypeTime = 92;
inline constexpr long kTypeTimestamp = 93;
inline constexpr long kLongVarChar = -1;
inline constexpr long kBinary = -2;
inline constexpr long kVarBinary = -3;
inline constexpr long kLongVarBinary = -4;
inline constexpr long kBigInt = -5;
inline constexpr long kTinyInt = -6;
inline constexpr long kBit = -7;
inline constexpr long kWChar = -8;
inline constexpr long kWVarChar = -9;
inline constexpr long kWLongVarChar = -10;
inline constexpr long kGuid = -11;
inline constexpr long kSsVariant = -150;
inline constexpr long kSsUdt = -151;
inline constexpr long kSsXml = -152;
inline constexpr long kSsTable = -153;
inline constexpr long kSsTime2 = -154;
}  // namespace odbc

namespace ado {
inline constexpr int kEmpty = 0;
inline constexpr int kSmallInt = 2;
inline constexpr int kInteger = 3;
inline constexpr int kSingle = 4;
inline constexpr int kDouble = 5;
inline constexpr int kCurrency = 6;
inline constexpr int kDate = 7;
inline constexpr int kBSTR = 8;
inline constexpr int kIDispatch = 9;
inline constexpr int kError = 10;
inline constexpr int kBoolean = 11;
inline constexpr int kVariant = 12;
inline constexpr int kIUnknown = 13;
inline constexpr int kDecimal = 14;
inline constexpr int kTinyInt = 16;
inline constexpr int kUnsignedTinyInt = 17;
inline constexpr int kUnsignedSmallInt = 18;
inline constexpr int kUnsignedInt = 19;
inline constexpr int kBigInt = 20;
inline constexpr int kUnsignedBigInt = 21;
inline constexpr int kFileTime = 64;
inline constexpr int kGUID = 72;
inline constexpr int kBinary = 128;
inline constexpr int kChar = 129;
inline constexpr int kWChar = 130;
inline constexpr int kNumeric = 131;
inline constexpr int kUserDefined = 132;
inline constexpr int kDBDate = 133;
inline constexpr int kDBTime = 134;
inline constexpr int kDBTimeStamp = 135;
inline constexpr int kChapter = 136;
inline constexpr int kPropVariant = 138;
inline constexpr int kVarNumeric = 139;
inline constexpr int kVarChar = 200;
inline constexpr int kLongVarChar = 201;
inline constexpr int kVarWChar = 202;
inline constexpr int kLongVarWChar = 203;
inline constexpr int kVarBinary = 204;
inline constexpr int kLongVarBinary = 205;
inline constexpr int kArray = 8192;
}  // namespace ado

}  // namespace tolvane
