#include "cli/LearnedResultSets.h"

#include "cli/ErrorOutput.h"
#include "cli/Interruption.h"
#include "cli/ProcedureChoice.h"
#include "database/AdoDatabase.h"
#include "platform/Console.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>

namespace tolvane::cli {

namespace {

void Report(const ProcedureDescription& description, const std::string& line)
{
    WriteText(stderr, Printable(description.procedure.Text() + ": " + line) + "\n");
}

}  // namespace

void UseLearnedSets(ProcedureDescription& description, const ResultSets& sets, bool keepDescribedFirst,
                    const std::string& source)
{
    const bool firstKnown = keepDescribedFirst && !description.resultSetNote.columnsUnknown;
    bool used = false;
    if (!firstKnown && !sets.empty()) {
        description.resultColumns = sets.front();
        description.resultSetNote = {};
        used = true;
    }
    if (sets.size() > 1) {
        description.furtherResultSets.assign(sets.begin() + 1, sets.end());
        used = true;
    }
    if (!keepDescribedFirst && sets.empty()) {
        // A run that returned no set: the procedure returns none with these arguments.
        description.resultColumns.clear();
        description.resultSetNote = {};
        used = true;
    }
    if (used)
        description.resultSetSource = source;
}

ResultSetLearning::ResultSetLearning(const Options& options) : m_options(options) {}

void ResultSetLearning::Resolve(const std::vector<std::string>& listed, const std::vector<ProcedureName>& procedures,
                                const std::vector<std::size_t>& chosen)
{
    if (!m_options.runToDescribe)
        return;
    if (m_options.runArguments.empty())
        throw UsageError("--run-to-describe: the project file's runToDescribe names no procedure");
    for (const auto& [procedure, arguments] : m_options.runArguments) {
        const std::size_t at = ChosenPositionOf("runToDescribe", procedure, listed, procedures, chosen);
        if (!m_runs.emplace(listed[at], arguments).second)
            throw UsageError("runToDescribe in the project file names " + listed[at] + " twice");
    }
}

bool ResultSetLearning::Holds() const
{
    return m_options.fmtonly || !m_runs.empty();
}

void ResultSetLearning::Hold(ProcedureDescription description)
{
    m_held.push_back(std::move(description));
}

void ResultSetLearning::Finish(CADODatabase& database, const ConnectionOpener& open, const DeclaredColumns& declared,
                               const std::function<void(ProcedureDescription&)>& deliver, bool learn)
{
    std::vector<std::size_t> probed;
    for (std::size_t i = 0; learn && i < m_held.size() && StopSignal() == 0; ++i) {
        const ProcedureDescription& description = m_held[i];
        const std::string text = description.procedure.Text();
        if (description.Failed() || declared.count(text))
            continue;  // the user's word wins over anything learned
        if (m_runs.count(text))
            Run(open, i);
        else if (m_options.fmtonly)
            probed.push_back(i);
    }
    Probe(database, open, probed);
    for (ProcedureDescription& description : m_held)
        deliver(description);
    m_held.clear();
}

void ResultSetLearning::Probe(CADODatabase& database, const ConnectionOpener& open, const std::vector<std::size_t>& which)
{
    // Batches of --batch-size procedures, spread over up to --jobs connections; the verdicts
    // are taken in order afterwards, so the reports do not depend on how many there were.
    const std::size_t size = std::max<std::size_t>(1, m_options.batchSize);
    std::vector<std::vector<std::size_t>> batches;
    for (std::size_t start = 0; start < which.size(); start += size)
        batches.emplace_back(which.begin() + start, which.begin() + std::min(which.size(), start + size));
    std::vector<std::vector<FmtonlyVerdict>> verdicts(batches.size());
    std::atomic<std::size_t> next{0};
    const auto work = [&](CADODatabase& connection) {
        for (std::size_t b; (b = next++) < batches.size() && StopSignal() == 0;) {
            std::vector<ProcedureDescription> descriptions;
            for (const std::size_t i : batches[b])
                descriptions.push_back(m_held[i]);
            verdicts[b] = LearnWithFmtonly(connection, descriptions);
        }
    };
    std::vector<std::unique_ptr<CADODatabase>> others;
    for (std::size_t n = 1; n < std::min<std::size_t>(m_options.jobs, batches.size()); ++n) {
        std::string failure;
        if (auto another = open(failure))  // one that cannot be opened is done without
            others.push_back(std::move(another));
    }
    std::vector<std::thread> threads;
    for (const auto& connection : others)
        threads.emplace_back(work, std::ref(*connection));
    work(database);
    for (std::thread& thread : threads)
        thread.join();
    for (std::size_t b = 0; b < batches.size(); ++b) {
        for (std::size_t k = 0; k < verdicts[b].size(); ++k)
            Take(m_held[batches[b][k]], verdicts[b][k]);
    }
}

void ResultSetLearning::Take(ProcedureDescription& description, const FmtonlyVerdict& verdict)
{
    if (verdict.kind == FmtonlyVerdict::Kind::Used) {
        UseLearnedSets(description, verdict.sets, true, "fmtonly");
        // A procedure FMTONLY only confirms is no news.
        if (!description.resultSetSource.empty())
            Report(description, verdict.report);
    } else if (verdict.kind == FmtonlyVerdict::Kind::Suggested) {
        Report(description, verdict.report + "; declare them in the project file if they are right: " +
                                ResultSetsSuggestion(description.procedure, verdict.sets));
    } else {
        Report(description, verdict.report);
    }
}

void ResultSetLearning::Run(const ConnectionOpener& open, std::size_t which)
{
    ProcedureDescription& description = m_held[which];
    std::string failure;
    const std::unique_ptr<CADODatabase> connection = open(failure);
    if (!connection) {
        Report(description, "not run: no connection of its own could be opened" +
                                (failure.empty() ? std::string() : ": " + failure));
        return;
    }
    const std::optional<std::string> definition = ReadDefinitions(*connection, {description.procedure}).at(0).definition;
    const RunOutcome outcome =
        RunToDescribe(*connection, description, m_runs.at(description.procedure.Text()), kRunTimeLimit, definition);
    if (outcome.kind != RunOutcome::Kind::Learned) {
        Report(description, outcome.report);
        return;
    }
    UseLearnedSets(description, outcome.sets, false, "run");
    if (outcome.committed) {
        description.runWarning = outcome.report;
        Report(description, "WARNING: its run " + outcome.report + " (its result sets are still used)");
    } else {
        Report(description, outcome.report);
    }
}

}  // namespace tolvane::cli
