#pragma once

#include "cli/Options.h"
#include "output/WrapperFiles.h"
#include "description/ProcedureName.h"
#include "generator/settings/GenerationOptions.h"

#include <string>
#include <vector>

namespace tolvane::cli {

// What a run renders every procedure with, resolved once before the first.
struct RunValues {
    std::string folder;    // the output folder as given ("." for none)
    std::string destPath;  // the folder as the prefix of the file paths
    bool callByName = true;
    bool outputsInputOutput = false;
    std::vector<std::string> stripPrefixes;  // removed from the names the files and classes get
    std::string database;  // written into each Connect
    std::string login;
    std::string password;
    bool force = false;
};

// The options over the catalogue's own database and login; the password
// is the one read for the run.
RunValues ResolveRunValues(const Options& options, const std::string& catalogueDatabase,
                           const std::string& catalogueLogin, const std::string& password);

// What one procedure's rendering takes, as the creation command would set it.
GenerationOptions GenerationOptionsFor(const RunValues& run, const ProcedureName& procedure,
                                       const WrapperFileNames& names);

}  // namespace tolvane::cli
