#pragma once

#include "description/ProcedureDescription.h"

#include <cstddef>
#include <string>

namespace tolvane::cli {

// Where a run hands each described procedure, in the run's order: the files
// are written (GenerationRun), compared (CheckRun) or the description is
// recorded (SnapshotSink).
class ProcedureSink {
public:
    virtual ~ProcedureSink() = default;

    // How many procedures the run chose, before the first is handed over.
    virtual void Expect(std::size_t /*procedures*/) {}
    // A procedure described; the sink may take the description's contents.
    virtual void Take(ProcedureDescription& description) = 0;
    // A procedure whose description failed, and the message that says so.
    virtual void Failed(const ProcedureDescription& description, const std::string& message) = 0;
    // Completes what is under way and gives the run's exit code.
    virtual int Finish() = 0;
};

}  // namespace tolvane::cli
