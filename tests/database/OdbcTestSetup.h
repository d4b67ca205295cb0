#pragma once

// A private ODBC installation for this test program: drivers and data
// sources in a temporary folder, chosen through ODBCSYSINI, ODBCINSTINI and
// ODBCINI before the first ODBC call, so nothing on the machine changes.
// The driver manager's trace is on, so tests can see what reached it.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace tolvane::test {

// SQLite through a driver whose name the layer takes for SQL Server.
inline constexpr const char* kSqliteDriver = "SQL Server Test (SQLite)";
inline constexpr const char* kSystemDataSource = "TolvaneSystem";  // odbc.ini of the system
inline constexpr const char* kUserDataSource = "TolvaneUser";      // the user's odbc.ini
// FreeTDS pointed at a port that accepts connections and never answers.
inline constexpr const char* kSilentDataSource = "TolvaneSilent";
// FreeTDS pointed at a port that refuses connections.
inline constexpr const char* kClosedDataSource = "TolvaneClosed";

// The main window's connection string for a database box text.
std::string MainWindowConnectionString(const std::string& database);

// One call as the driver manager traced it.
struct TracedCall {
    std::string function;                       // "SQLConnect"
    std::map<std::string, std::string> entry;   // "User Name" -> "[][length = 0]"
    std::string exit;                           // "SQL_SUCCESS"
    std::map<std::string, std::string> result;  // "Output Handle" -> "0x..."
};

class OdbcTestSetup {
public:
    static const OdbcTestSetup& Get();

    std::filesystem::path folder;
    std::filesystem::path systemDatabase;
    std::filesystem::path userDatabase;
    std::filesystem::path trace;
    int silentPort = 0;

    // Where the trace ends now, and the calls traced since such a mark.
    std::uintmax_t TraceMark() const;
    std::vector<TracedCall> CallsSince(std::uintmax_t mark) const;
};

std::vector<TracedCall> CallsNamed(const std::vector<TracedCall>& calls,
                                   const std::string& function);

}  // namespace tolvane::test
