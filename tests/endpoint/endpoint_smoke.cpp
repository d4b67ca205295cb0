// Checks TestEndpoint by hand, outside the project's build:
//   g++ -std=c++20 -Wall -Wextra -I tests/support tests/endpoint/endpoint_smoke.cpp -lodbc -o /tmp/endpoint_smoke
//   /tmp/endpoint_smoke
#include <sql.h>
#include <sqlext.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "TestEndpoint.h"

namespace {

int failures = 0;

void Expect(bool condition, const std::string& what) {
    std::printf("%s: %s\n", condition ? "ok" : "FAILED", what.c_str());
    if (!condition) ++failures;
}

// Connects to a data source and returns the PROCEDURE_NAME column of sp_stored_procedures.
std::vector<std::string> ListProcedures(const char* dsn, const char* password, std::string& error) {
    std::vector<std::string> names;
    SQLHENV env = nullptr;
    SQLHDBC dbc = nullptr;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
    SQLRETURN rc = SQLConnect(dbc, (SQLCHAR*)dsn, SQL_NTS, (SQLCHAR*)"app", SQL_NTS, (SQLCHAR*)password, SQL_NTS);
    if (!SQL_SUCCEEDED(rc)) {
        SQLCHAR state[6], text[512];
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        SQLGetDiagRec(SQL_HANDLE_DBC, dbc, 1, state, &native, text, sizeof text, &length);
        error = std::to_string(native) + " " + reinterpret_cast<char*>(text);
    } else {
        SQLHSTMT stmt = nullptr;
        SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
        if (SQL_SUCCEEDED(SQLExecDirect(stmt, (SQLCHAR*)"sp_stored_procedures", SQL_NTS))) {
            while (SQL_SUCCEEDED(SQLFetch(stmt))) {
                char name[300];
                SQLLEN indicator = 0;
                SQLGetData(stmt, 3, SQL_C_CHAR, name, sizeof name, &indicator);
                names.emplace_back(indicator == SQL_NULL_DATA ? "" : name);
            }
        }
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        SQLDisconnect(dbc);
    }
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return names;
}

}  // namespace

int main() {
    const char* before = getenv("ODBCSYSINI");
    std::string folder;
    {
        tolvane::test::TestEndpoint endpoint(tolvane::test::FixturePath("sales.json"));
        folder = endpoint.ConfigDir();
        Expect(endpoint.Port() > 0, "a port was chosen");
        Expect(std::filesystem::exists(folder + "/odbc.ini") && std::filesystem::exists(folder + "/odbcinst.ini"),
               "odbc.ini and odbcinst.ini are written");
        Expect(std::string(getenv("ODBCINI")) == folder + "/odbc.ini", "ODBCINI points at the folder's odbc.ini");
        Expect(std::filesystem::exists(std::string(getenv("ODBCSYSINI")) + "/odbcinst.ini"),
               "ODBCSYSINI names a folder with odbcinst.ini");

        std::string error;
        auto names = ListProcedures("Sales", "s3cret;{x}", error);
        Expect(names.size() == 10 && names.front() == "AddOrder;1" && names.back() == "Order Totals;1",
               "Sales lists its ten procedures in server order (" + error + ")");
        Expect(endpoint.Batches() == std::vector<std::string>{"sp_stored_procedures"}, "the batch is logged");

        endpoint.ClearBatches();
        Expect(endpoint.Batches().empty(), "ClearBatches forgets what came before");
        Expect(ListProcedures("Empty", "s3cret;{x}", error).empty(), "Empty has no procedures");
        Expect(endpoint.Batches() == std::vector<std::string>{"sp_stored_procedures"}, "only the new batch is listed");

        ListProcedures("Sales", "wrong", error);
        Expect(error.find("18456") == 0 && error.find("Login failed for user 'app'.") != std::string::npos,
               "a wrong password is refused: " + error);
    }
    Expect(!std::filesystem::exists(folder), "the folder is removed");
    Expect((before == nullptr) == (getenv("ODBCSYSINI") == nullptr), "ODBCSYSINI is restored");

    tolvane::test::EndpointOptions drop;
    drop.dropAfterRows = 3;
    {
        tolvane::test::TestEndpoint endpoint(tolvane::test::FixturePath("sales.json"), drop);
        std::string error;
        auto rows = ListProcedures("Sales", "s3cret;{x}", error).size();
        Expect(rows == 3, "the connection drops after three rows: " + std::to_string(rows) + " " + error);
    }

    try {
        tolvane::test::TestEndpoint broken("/nonexistent/fixture.json");
        Expect(false, "a missing fixture is an error");
    } catch (const std::runtime_error& e) {
        Expect(std::string(e.what()).find("did not start") != std::string::npos, "a missing fixture throws");
    }
    std::printf("%d failed\n", failures);
    return failures == 0 ? 0 : 1;
}
