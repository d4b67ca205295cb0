#include "generator/vocabulary/TypeVocabulary.h"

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
    case -5: return "adBigInt";
    case 8: return "adDouble";
    case 9:
    case 91: return "adDBDate";
    case 92:
    case -154: return "adDBTime";
    case 93: return "adDBTimeStamp";
    case -152: return "adLongVarWChar";
    default: return "adVariant";
    }
}

}  // namespace

int OdbcTypeToAdoType(int odbcType)
{
    switch (odbcType) {
    case 1: return 129;
    case 2: return 131;
    case 3: return 14;
    case 4: return 3;
    case 5: return 2;
    case 6: return 5;
    case 7: return 14;
    case 10: return 134;
    case 11: return 135;
    case 12: return 200;
    case -1: return 201;
    case -2: return 128;
    case -3: return 204;
    case -4: return 205;
    case -6: return 17;
    case -7: return 16;
    case -8: return 130;
    case -9: return 202;
    case -10: return 203;
    case -11: return 72;
    default: return kNoEntry;
    }
}

std::string AdoTypeName(int adoType)
{
    switch (adoType) {
    case 0: return "Empty";
    case 2: return "SmallInt";
    case 3: return "Integer";
    case 4: return "Single";
    case 5: return "Double";
    case 6: return "Currency";
    case 7: return "Date";
    case 8: return "BSTR";
    case 9: return "IDispatch";
    case 10: return "Error";
    case 11: return "Boolean";
    case 12: return "Variant";
    case 13: return "IUnknown";
    case 14: return "Decimal";
    case 16: return "TinyInt";
    case 17: return "UnsignedTinyInt";
    case 18: return "UnsignedSmallInt";
    case 19: return "UnsignedInt";
    case 20: return "BigInt";
    case 21: return "UnsignedBigInt";
    case 64: return "FileTime";
    case 72: return "GUID";
    case 128: return "Binary";
    case 129: return "Char";
    case 130: return "WChar";
    case 131: return "Numeric";
    case 132: return "UserDefined";
    case 133: return "DBDate";
    case 134: return "DBTime";
    case 135: return "DBTimeStamp";
    case 136: return "Chapter";
    case 138: return "PropVariant";
    case 139: return "VarNumeric";
    case 200: return "VarChar";
    case 201: return "LongVarChar";
    case 202: return "VarWChar";
    case 203: return "LongVarWChar";
    case 204: return "VarBinary";
    case 205: return "LongVarBinary";
    case 8192: return "Array";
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
