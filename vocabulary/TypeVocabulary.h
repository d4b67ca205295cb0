#pragma once

#include <string>

namespace tolvane {

// ODBC SQL type code -> ADO DataTypeEnum value; -1000 when not listed.
int OdbcTypeToAdoType(int odbcType);

// ADO DataTypeEnum value -> its enumerator name without "ad";
// "type: %d" for a value not listed.
std::string AdoTypeName(int adoType);

// ODBC SQL type code -> the "ad" token written into generated source.
std::string AdoTypeToken(int odbcType);

}  // namespace tolvane
