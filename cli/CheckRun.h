#pragma once

#include "cli/FileClaims.h"
#include "output/FileComparison.h"
#include "cli/Options.h"
#include "cli/ProcedureSink.h"
#include "cli/RunValues.h"
#include "platform/OrderedPool.h"

#include <exception>
#include <functional>
#include <set>
#include <string>

namespace tolvane::cli {

// The sink of --check: each procedure's files are rendered in memory and
// compared with the output folder, which is left untouched. Differences are
// printed in the order the procedures come. A file that differs only in
// having LF where CR LF is written is up to date (a checkout that converts
// line ends); they are counted in one line at the end. The names are
// claimed in order on the calling thread; the files are rendered and
// compared by `workers` threads (or on the calling thread, without).
class CheckRun : public ProcedureSink {
public:
    // With `diff`, each file that would change is followed by a unified diff
    // to what would be written (see UnifiedDiff.h), and each that differs
    // only in its line ends or its byte-order mark by a note saying so.
    CheckRun(const RunValues& values, unsigned workers, bool diff = false)
        : m_values(values), m_bDiff(diff), m_work(workers), m_claims(m_values.stripPrefixes)
    {
    }

    void Take(ProcedureDescription& description) override;
    // It is reported and the check fails.
    void Failed(const ProcedureDescription& description, const std::string& message) override;
    // Lists the folder's *.h and *.cpp files that no procedure of the run
    // would write; returns kExitOk when every file is up to date.
    int Finish() override;

private:
    // What one procedure's turn reports.
    struct Outcome {
        std::string error;  // the procedure was not compared
        struct File {
            std::string path;
            FileMatch match = FileMatch::Same;
            bool lineEndsOnly = false;
            std::string note;  // with --diff: what differs, when the diff alone would not say
            std::string diff;
        } files[2];
        std::exception_ptr thrown;  // rethrown on the calling thread in its turn
    };
    Outcome Compare(const ProcedureDescription& description, const WrapperFileNames& names) const;
    // `weight`: the bytes the job holds until its outcome is reported.
    void Add(std::function<Outcome()> job, std::size_t weight = 0);
    bool ReportNext(bool wait);

    void AddDiff(Outcome::File& file, const std::string& name, const std::string& rendered) const;

    const RunValues m_values;
    const bool m_bDiff;
    OrderedPool<Outcome> m_work;
    std::set<std::string> m_generated;  // by FileNameKey
    std::size_t m_lineEndsOnly = 0;
    FileClaims m_claims;
    bool m_bDiffers = false;
};

}  // namespace tolvane::cli
