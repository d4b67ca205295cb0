#pragma once

#include <string>
#include <vector>

namespace tolvane {

// The installed ODBC drivers, in the driver manager's order.
std::vector<std::string> ListOdbcDrivers();

}  // namespace tolvane
