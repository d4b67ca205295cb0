#include "database/AdoDatabase.h"
#include "database/OdbcApi.h"
#include "database/OdbcInstallation.h"

#include <iterator>

namespace tolvane {
namespace {

// SQL_API: the calling convention of 32-bit Windows' driver manager.
using ListCall = SQLRETURN(SQL_API*)(SQLHENV, SQLUSMALLINT, SQLWCHAR*, SQLSMALLINT, SQLSMALLINT*,
                                     SQLWCHAR*, SQLSMALLINT, SQLSMALLINT*);

// The first column of SQLDataSources or SQLDrivers, on an environment of
// its own; empty when the driver manager cannot be reached.
std::vector<std::string> ListNames(ListCall call)
{
    std::vector<std::string> names;
    SQLHENV environment = SQL_NULL_HENV;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment)))
        return names;
    if (SQL_SUCCEEDED(SQLSetEnvAttr(environment, SQL_ATTR_ODBC_VERSION,
                                    reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0))) {
        SQLWCHAR name[SQL_MAX_DSN_LENGTH * 8 + 1];
        SQLWCHAR description[1024];
        SQLSMALLINT nameLength = 0;
        SQLSMALLINT descriptionLength = 0;
        SQLUSMALLINT direction = SQL_FETCH_FIRST;
        while (SQL_SUCCEEDED(call(environment, direction, name,
                                  static_cast<SQLSMALLINT>(std::size(name)), &nameLength,
                                  description, static_cast<SQLSMALLINT>(std::size(description)),
                                  &descriptionLength))) {
            names.push_back(FromWide(name, std::size(name)));
            direction = SQL_FETCH_NEXT;
        }
    }
    SQLFreeHandle(SQL_HANDLE_ENV, environment);
    return names;
}

}  // namespace

std::vector<std::string> ListOdbcDataSources() { return ListNames(SQLDataSourcesW); }

std::vector<std::string> ListOdbcDrivers() { return ListNames(SQLDriversW); }

}  // namespace tolvane
