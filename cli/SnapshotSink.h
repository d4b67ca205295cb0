#pragma once

#include "catalogue/CatalogueFile.h"
#include "cli/Options.h"
#include "cli/ProcedureSink.h"

#include <string>

namespace tolvane::cli {

// --snapshot FILE: each description is written into the file's temporary
// file as it comes, and the run stops at the first write that fails; the
// file is put in place at the end, and only when the run was not stopped.
class SnapshotSink : public ProcedureSink {
public:
    explicit SnapshotSink(const Options& options) : m_options(options) {}

    // False, the error printed, when the file cannot be started.
    bool Open(const std::string& database, const std::string& login);

    void Take(ProcedureDescription& description) override;
    // The failure is said on stderr and recorded with the procedure.
    void Failed(const ProcedureDescription& description, const std::string& message) override;
    int Finish() override;
    // The run could not describe every procedure: the file is not put in place.
    void Abandon() { m_bAbandoned = true; }

private:
    void Record(const ProcedureDescription& description);

    const Options& m_options;
    CatalogueFileWriter m_writer;
    bool m_bFailed = false;
    bool m_bWriteFailed = false;  // the file took no more: said once, the run stopped
    bool m_bAbandoned = false;
};

}  // namespace tolvane::cli
