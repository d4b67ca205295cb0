#pragma once

#include "cli/FileClaims.h"
#include "cli/ProcedureSink.h"
#include "cli/RunValues.h"

#include <string>

namespace tolvane::cli {

// The sink of --list-outputs: the paths of the files a run with the same
// options would write (or leave alone, as they are up to date), a line
// each, in the run's order, for a build that must know them before the run.
// Nothing is written. A procedure that would get no files (a failed
// description, an empty name, files of an earlier procedure) is reported on
// stderr and the listing fails, as the run would.
class OutputList : public ProcedureSink {
public:
    explicit OutputList(const RunValues& values) : m_values(values), m_claims(m_values.stripPrefixes) {}

    void Take(ProcedureDescription& description) override;
    void Failed(const ProcedureDescription& description, const std::string& message) override;
    int Finish() override;

private:
    const RunValues m_values;
    FileClaims m_claims;
    bool m_bFailed = false;
};

}  // namespace tolvane::cli
