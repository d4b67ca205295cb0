#pragma once

#include "catalogue/FmtonlyProbe.h"
#include "catalogue/ProcedureRun.h"
#include "cli/DeclaredColumns.h"
#include "cli/Options.h"
#include "catalogue/ParallelDescription.h"

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace tolvane {
class CADODatabase;
}

namespace tolvane::cli {

// Result sets learned from the server where the user allows it: probes with
// SET FMTONLY ON (--fmtonly), and runs (--run-to-describe) of the procedures
// the project file's runToDescribe names, each on a connection of its own.
// Descriptions wait here until describing ends; then the probes go in
// batches over the run's connection, and every description goes on in its
// order. Each learned, refused or failed procedure gets a line on stderr.
class ResultSetLearning {
public:
    explicit ResultSetLearning(const Options& options);

    // Matches runToDescribe's procedures as --procedure matches names among
    // the listed texts; throws UsageError for one that is not listed or that
    // the run does not choose.
    void Resolve(const std::vector<std::string>& listed, const std::vector<ProcedureName>& procedures,
                 const std::vector<std::size_t>& chosen);

    // Whether descriptions wait for Finish.
    bool Holds() const;
    void Hold(ProcedureDescription description);

    // Learns what it may for the held descriptions (not for failed or declared
    // ones; nothing when not `learn`), then hands each to `deliver` in the
    // order held.
    void Finish(CADODatabase& database, const ConnectionOpener& open, const DeclaredColumns& declared,
                const std::function<void(ProcedureDescription&)>& deliver, bool learn);

private:
    void Probe(CADODatabase& database, const ConnectionOpener& open, const std::vector<std::size_t>& which);
    static void Take(ProcedureDescription& description, const FmtonlyVerdict& verdict);
    void Run(const ConnectionOpener& open, std::size_t which);

    const Options& m_options;
    std::map<std::string, std::vector<RunArgument>> m_runs;  // by the procedure's listed text
    std::vector<ProcedureDescription> m_held;
};

// The run's time limit, in seconds.
inline constexpr int kRunTimeLimit = 60;

// Puts learned sets into a description: the first replaces the described one
// only where the server could not describe it (`keepDescribedFirst`), the
// rest follow; the source is recorded when anything learned was used.
void UseLearnedSets(ProcedureDescription& description, const ResultSets& sets, bool keepDescribedFirst,
                    const std::string& source);

}  // namespace tolvane::cli
