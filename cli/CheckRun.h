#pragma once

#include "cli/FileClaims.h"
#include "cli/Options.h"
#include "cli/ProcedureSink.h"
#include "cli/RunValues.h"

#include <set>
#include <string>

namespace tolvane::cli {

// The sink of --check: each procedure's files are rendered in memory and
// compared with the output folder, which is left untouched. Differences are
// printed in the order the procedures come. A file that differs only in
// having LF where CR LF is written is up to date (a checkout that converts
// line ends); they are counted in one line at the end.
class CheckRun : public ProcedureSink {
public:
    explicit CheckRun(const RunValues& values) : m_values(values) {}

    void Take(ProcedureDescription& description) override;
    // It is reported and the check fails.
    void Failed(const ProcedureDescription& description, const std::string& message) override;
    // Lists the folder's *.h and *.cpp files that no procedure of the run
    // would write; returns kExitOk when every file is up to date.
    int Finish() override;

private:
    void Fail(const std::string& message);
    void Compare(const std::string& fileName, const std::string& bytes);

    const RunValues m_values;
    std::set<std::string> m_generated;  // by FileNameKey
    std::size_t m_lineEndsOnly = 0;
    FileClaims m_claims;
    bool m_bDiffers = false;
};

}  // namespace tolvane::cli
