#pragma once

#include "generator/lists/RowList.h"
#include "generator/settings/WrapperSettings.h"

#include "cli/Options.h"

#include <string>

namespace tolvane::cli {

// One WrapperSettings for a whole run; each procedure goes through the
// same steps as the window's creation command.
class GenerationRun {
public:
    GenerationRun(const Options& options, const std::string& database, const std::string& login);

    // Writes the wrappers of one procedure and prints the report.
    void Generate(const std::string& procedure, const RowList& parameters, const RowList& resultColumns);

    int ExitCode() const { return m_bFailed ? kExitNotCreated : kExitOk; }

private:
    WrapperSettings m_settings;
    bool m_bForce;
    bool m_bFailed = false;
};

// The password named by --password-env, or empty.
std::string PasswordFromEnvironment(const Options& options);

}  // namespace tolvane::cli
