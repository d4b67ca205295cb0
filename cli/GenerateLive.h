#pragma once

#include "cli/Options.h"

#include <string>

namespace tolvane::cli {

// tolvane-gen --data-sources: the configured ODBC data sources.
int ListDataSources();
// tolvane-gen --drivers: the installed ODBC drivers for SQL Server, newest first.
int ListDrivers();

// tolvane-gen --dsn NAME or --server NAME ...: the catalogue read from a live server, with
// the run's password.
int RunLive(const Options& options, const std::string& password);

}  // namespace tolvane::cli
