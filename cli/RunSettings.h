#pragma once

#include "description/ProcedureName.h"
#include "creation/CreationCommand.h"

#include <string>

namespace tolvane {
class RowList;
class WrapperSettings;
}  // namespace tolvane

namespace tolvane::cli {

// The values one run gives every procedure's creation.
struct RunValues {
    std::string destPath;
    bool callByName = true;
    std::string database;
    std::string login;
    std::string password;
};

// Sets the record as the creation command sets it for one procedure.
void FillSettings(WrapperSettings& settings, const RunValues& run, const ProcedureName& procedure,
                  const WrapperFileNames& names, const RowList& parameters, const RowList& resultColumns);

}  // namespace tolvane::cli
