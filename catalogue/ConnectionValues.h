#pragma once

#include <string>

namespace tolvane {

inline constexpr const char* kProvider = "MSDASQL";
inline constexpr int kCursorLocationServer = 2;  // adUseServer

// The connection string of Connect To DB: the database box's text in both
// places; a trusted one asks for the driver's integrated login.
std::string ConnectionStringFor(const std::string& database, bool trusted = false);

}  // namespace tolvane
