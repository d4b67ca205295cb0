#include "database/OdbcInternals.h"

#include <climits>
#include <vector>

namespace tolvane::odbc {

DriverDiagnostic ReadDiagnostic(SQLSMALLINT handleType, SQLHANDLE handle)
{
    DriverDiagnostic diagnostic;
    if (handle == SQL_NULL_HANDLE)
        return diagnostic;
    // The first record says what went wrong; the others often say why.
    for (SQLSMALLINT record = 1; record <= 8; ++record) {
        SQLWCHAR state[SQL_SQLSTATE_SIZE + 1] = {};
        SQLINTEGER native = 0;
        std::vector<SQLWCHAR> text(512);
        SQLSMALLINT length = 0;
        SQLRETURN rc = SQLGetDiagRecW(handleType, handle, record, state, &native, text.data(),
                                      static_cast<SQLSMALLINT>(text.size()), &length);
        if (rc == SQL_SUCCESS_WITH_INFO && length >= static_cast<SQLSMALLINT>(text.size())) {
            text.assign(static_cast<std::size_t>(length) + 1, 0);
            rc = SQLGetDiagRecW(handleType, handle, record, state, &native, text.data(),
                                static_cast<SQLSMALLINT>(text.size()), &length);
        }
        if (!SQL_SUCCEEDED(rc))
            break;
        const std::size_t units = std::min<std::size_t>(
            static_cast<std::size_t>(length < 0 ? 0 : length), text.size() - 1);
        if (record == 1) {
            diagnostic.sqlState = FromWide(state, SQL_SQLSTATE_SIZE);
            diagnostic.nativeError = native;
        } else {
            diagnostic.message += "; ";
        }
        diagnostic.message += FromWide(text.data(), units);
    }
    return diagnostic;
}

[[noreturn]] void Fail(const char* call, SQLSMALLINT handleType, SQLHANDLE handle)
{
    DriverDiagnostic diagnostic = ReadDiagnostic(handleType, handle);
    if (diagnostic.Empty())
        diagnostic = {"HY000", 0, std::string(call) + " failed without a diagnostic"};
    throw OdbcError(kE_FAIL, std::move(diagnostic));
}

void Check(SQLRETURN rc, const char* call, SQLSMALLINT handleType, SQLHANDLE handle)
{
    if (!SQL_SUCCEEDED(rc))
        Fail(call, handleType, handle);
}

[[noreturn]] void Refuse(HRESULT status, const char* sqlState, const char* message)
{
    throw OdbcError(status, {sqlState, 0, message});
}

SQLSMALLINT ShortLength(const WideText& text)
{
    if (text.Length() > static_cast<std::size_t>(SHRT_MAX))
        Refuse(kE_INVALIDARG, "HY090", "A name or password is too long for the driver.");
    return static_cast<SQLSMALLINT>(text.Length());
}

SQLPOINTER Number(int value)
{
    return reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(value < 0 ? 0 : value));
}

[[noreturn]] void RefuseCancelled()
{
    Refuse(kE_FAIL, "HY008", "Operation canceled: the program is stopping.");
}

[[noreturn]] void RefuseConnectionCancelled()
{
    Refuse(kE_FAIL, "HY008", "Operation canceled");
}

}  // namespace tolvane::odbc
