#include "database/OdbcInternals.h"

#include <iterator>
#include <vector>

namespace tolvane::odbc {

namespace {

enum class ReadAs { Integer, Real, Binary, Text };

ReadAs ReadAsFor(int sqlType)
{
    switch (sqlType) {
    case SQL_BIT:
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_BIGINT: return ReadAs::Integer;
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE: return ReadAs::Real;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY: return ReadAs::Binary;
    default: return ReadAs::Text;  // decimals, dates, GUIDs and text: the driver's own text
    }
}

// A binary value of any length, in pieces; false for NULL.
bool ReadBytes(SQLHSTMT statement, SQLUSMALLINT column, std::string& value)
{
    char buffer[8192];
    value.clear();
    for (;;) {
        SQLLEN indicator = 0;
        const SQLRETURN rc =
            SQLGetData(statement, column, SQL_C_BINARY, buffer, sizeof buffer, &indicator);
        if (rc == SQL_NO_DATA)
            return true;
        Check(rc, "SQLGetData", SQL_HANDLE_STMT, statement);
        if (indicator == SQL_NULL_DATA)
            return false;
        if (indicator == SQL_NO_TOTAL || indicator > static_cast<SQLLEN>(sizeof buffer)) {
            value.append(buffer, sizeof buffer);
            continue;
        }
        value.append(buffer, static_cast<std::size_t>(indicator));
        return true;
    }
}

// A text value of any length as UTF-8, read as wide text in pieces so that
// no client character set of the driver's comes between; false for NULL.
bool ReadText(SQLHSTMT statement, SQLUSMALLINT column, std::string& value)
{
    SQLWCHAR buffer[4096];
    constexpr SQLLEN room = static_cast<SQLLEN>(std::size(buffer)) - 1;  // and the zero
    std::vector<SQLWCHAR> pieces;  // only for a value longer than one piece
    for (;;) {
        SQLLEN indicator = 0;
        const SQLRETURN rc =
            SQLGetData(statement, column, SQL_C_WCHAR, buffer, sizeof buffer, &indicator);
        if (rc == SQL_NO_DATA)
            break;
        Check(rc, "SQLGetData", SQL_HANDLE_STMT, statement);
        if (indicator == SQL_NULL_DATA)
            return false;
        const bool last = indicator != SQL_NO_TOTAL &&
                          indicator / static_cast<SQLLEN>(sizeof(SQLWCHAR)) <= room;
        const SQLLEN length = last ? indicator / static_cast<SQLLEN>(sizeof(SQLWCHAR)) : room;
        if (last && pieces.empty()) {
            value = Utf16ToUtf8(buffer, static_cast<std::size_t>(length));
            return true;
        }
        // Joined before converting: a surrogate pair may straddle two pieces.
        pieces.insert(pieces.end(), buffer, buffer + length);
        if (last)
            break;
    }
    value = Utf16ToUtf8(pieces.data(), pieces.size());
    return true;
}

}  // namespace

FieldValue ReadField(SQLHSTMT statement, SQLUSMALLINT column, int sqlType)
{
    FieldValue field;
    SQLLEN indicator = 0;
    switch (ReadAsFor(sqlType)) {
    case ReadAs::Integer: {
        SQLBIGINT number = 0;
        Check(SQLGetData(statement, column, SQL_C_SBIGINT, &number, sizeof number, &indicator),
              "SQLGetData", SQL_HANDLE_STMT, statement);
        field.kind =
            indicator == SQL_NULL_DATA ? FieldValue::Kind::Null : FieldValue::Kind::Integer;
        field.integer = number;
        break;
    }
    case ReadAs::Real: {
        double number = 0;
        Check(SQLGetData(statement, column, SQL_C_DOUBLE, &number, sizeof number, &indicator),
              "SQLGetData", SQL_HANDLE_STMT, statement);
        field.kind = indicator == SQL_NULL_DATA ? FieldValue::Kind::Null : FieldValue::Kind::Real;
        field.real = number;
        break;
    }
    case ReadAs::Binary:
        field.kind = ReadBytes(statement, column, field.text) ? FieldValue::Kind::Binary
                                                              : FieldValue::Kind::Null;
        break;
    case ReadAs::Text:
        field.kind = ReadText(statement, column, field.text) ? FieldValue::Kind::Text
                                                             : FieldValue::Kind::Null;
        break;
    }
    if (field.kind == FieldValue::Kind::Null) {
        field.integer = 0;
        field.real = 0;
    }
    return field;
}

}  // namespace tolvane::odbc
