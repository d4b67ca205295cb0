#pragma once

#include "cli/Options.h"

namespace tolvane::cli {

// tolvane-gen --data-sources: the configured ODBC data sources.
int ListDataSources();

// tolvane-gen --dsn NAME ...: the catalogue read from a live server.
int RunLive(const Options& options);

}  // namespace tolvane::cli
