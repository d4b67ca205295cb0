#include "vocabulary/TypeVocabulary.h"

#include "vocabulary/TypeCodes.h"

#include <string>

namespace tolvane {

namespace {

constexpr int kNoEntry = -1000;

std::string TypeFallback(int value) { return "type: " + std::to_string(value); }

// For codes the table does not list, the token of the ADO type that
// matches the ODBC type: "adtype: -1000" would not compile.
const char* UnlistedTypeToken(int odbcType)
{
    switch (odbcType) {
    case odbc::kBigInt: return "adBigInt";
    case odbc::kDouble: return "adDouble";
    case odbc::kDateTime:
    case odbc::kTypeDate: return "adDBDate";
    case odbc::kTypeTime:
    case odbc::kSsTime2: return "adDBTime";
    case odbc::kTypeTimestamp: return "adDBTimeStamp";
    case odbc::kSsXml: return "adLongVarWChar";
    default: return "adVariant";
    }
}

}  // namespace

int OdbcTypeToAdoType(int odbcType)
{
    // The generated code's table, quirks kept: REAL is Decimal, BIT TinyInt.
    switch (odbcType) {
    case odbc::kChar: return ado::kChar;
    case odbc::kNumeric: return ado::kNumeric;
    case odbc::kDecimal: return ado::kDecimal;
    case odbc::kInteger: return ado::kInteger;
    case odbc::kSmallInt: return ado::kSmallInt;
    case odbc::kFloat: return ado::kDouble;
    case odbc::kReal: return ado::kDecimal;
    case odbc::kTime: return ado::kDBTime;
    case odbc::kTimestamp: return ado::kDBTimeStamp;
    case odbc::kVarChar: return ado::kVarChar;
    case odbc::kLongVarChar: return ado::kLongVarChar;
    case odbc::kBinary: return ado::kBinary;
    case odbc::kVarBinary: return ado::kVarBinary;
    case odbc::kLongVarBinary: return ado::kLongVarBinary;
    case odbc::kTinyInt: return ado::kUnsignedTinyInt;
    case odbc::kBit: return ado::kTinyInt;
    case odbc::kWChar: return ado::kWChar;
    case odbc::kWVarChar: return ado::kVarWChar;
    case odbc::kWLongVarChar: return ado::kLongVarWChar;
    case odbc::kGuid: return ado::kGUID;
    default: return kNoEntry;
    }
}

std::string AdoTypeName(int adoType)
{
    switch (adoType) {
    case ado::kEmpty: return "Empty";
    case ado::kSmallInt: return "SmallInt";
    case ado::kInteger: return "Integer";
    case ado::kSingle: return "Single";
    case ado::kDouble: return "Double";
    case ado::kCurrency: return "Currency";
    case ado::kDate: return "Date";
    case ado::kBSTR: return "BSTR";
    case ado::kIDispatch: return "IDispatch";
    case ado::kError: return "Error";
    case ado::kBoolean: return "Boolean";
    case ado::kVariant: return "Variant";
    case ado::kIUnknown: return "IUnknown";
    case ado::kDecimal: return "Decimal";
    case ado::kTinyInt: return "TinyInt";
    case ado::kUnsignedTinyInt: return "UnsignedTinyInt";
    case ado::kUnsignedSmallInt: return "UnsignedSmallInt";
    case ado::kUnsignedInt: return "UnsignedInt";
    case ado::kBigInt: return "BigInt";
    case ado::kUnsignedBigInt: return "UnsignedBigInt";
    case ado::kFileTime: return "FileTime";
    case ado::kGUID: return "GUID";
    case ado::kBinary: return "Binary";
    case ado::kChar: return "Char";
    case ado::kWChar: return "WChar";
    case ado::kNumeric: return "Numeric";
    case ado::kUserDefined: return "UserDefined";
    case ado::kDBDate: return "DBDate";
    case ado::kDBTime: return "DBTime";
    case ado::kDBTimeStamp: return "DBTimeStamp";
    case ado::kChapter: return "Chapter";
    case ado::kPropVariant: return "PropVariant";
    case ado::kVarNumeric: return "VarNumeric";
    case ado::kVarChar: return "VarChar";
    case ado::kLongVarChar: return "LongVarChar";
    case ado::kVarWChar: return "VarWChar";
    case ado::kLongVarWChar: return "LongVarWChar";
    case ado::kVarBinary: return "VarBinary";
    case ado::kLongVarBinary: return "LongVarBinary";
    case ado::kArray: return "Array";
    default: return TypeFallback(adoType);
    }
}

std::string AdoTypeToken(int odbcType)
{
    const int adoType = OdbcTypeToAdoType(odbcType);
    if (adoType == kNoEntry)
        return UnlistedTypeToken(odbcType);
    return "ad" + AdoTypeName(adoType);
}

}  // namespace tolvane
