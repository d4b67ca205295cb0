#include "catalogue/ParallelDescription.h"

#include "catalogue/BatchedDescription.h"
#include "catalogue/DescriptionQueue.h"
#include "database/AdoDatabase.h"
#include "database/MessageHandler.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <future>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace tolvane {

namespace {

// Where the database layer's messages go on this thread; null: the caller's printer.
thread_local std::vector<std::string>* t_messages = nullptr;

void InstallCapturingHandler(const std::function<void(const std::string&)>& showMessage)
{
    SetMessageHandler([showMessage](const DatabaseMessage& message) {
        if (t_messages)
            t_messages->push_back(message.text);
        else
            showMessage(message.text);
    });
}

constexpr int kReopensInARow = 2;
constexpr std::chrono::milliseconds kReopenPause{500};

// The positions of the procedures each run covers, and the parameters read for all.
struct Runs {
    std::vector<std::size_t> starts;  // run i: [starts[i], starts[i + 1])
    const OwnerParameters* parameters = nullptr;
    bool batched = false;
};

// One worker: describes on its connection, and reopens it when it is lost.
class Describer {
public:
    Describer(DescriptionQueue& queue, const ConnectionOpener& open, const std::vector<ProcedureName>& procedures,
              const Runs& runs)
        : m_queue(queue), m_open(open), m_procedures(procedures), m_runs(runs)
    {
    }

    // `established`: the connection has answered a command already.
    void Run(CADODatabase* database, bool established)
    {
        m_database = database;
        m_established = established;
        std::size_t run = 0;
        while (m_queue.Claim(run)) {
            Described described;
            const std::size_t begin = m_runs.starts[run], end = m_runs.starts[run + 1];
            const bool done = m_runs.batched ? DescribeBatched(begin, end, described)
                                             : DescribeAlone(begin, 0, described);
            if (!done) {
                m_queue.Leave(&run, true, m_failure);
                return;
            }
            m_queue.Finished(run, std::move(described));
        }
        m_queue.Leave(nullptr, false, {});
    }

private:
    std::unique_ptr<DescribedProcedure> Start(std::size_t position)
    {
        auto described = std::make_unique<DescribedProcedure>();
        described->procedure = m_procedures[position];
        described->description.procedure = described->procedure;
        return described;
    }

    static void FailWith(DescribedProcedure& described, const std::string& what)
    {
        // This failure is the one the procedure is reported with, whatever came before.
        described.description.error = what.empty() ? "the description failed" : what;
    }

    std::unique_ptr<DescribedProcedure> DescribeOnce(std::size_t position)
    {
        std::unique_ptr<DescribedProcedure> described = Start(position);
        t_messages = &described->messages;
        try {
            described->result = LoadProcedureDescription(*m_database, described->procedure, described->description);
        } catch (const std::exception& e) {
            // On a worker thread nothing may escape: the procedure's description failed.
            FailWith(*described, e.what());
        }
        t_messages = nullptr;
        return described;
    }

    void Lose()
    {
        m_failure = m_database->LastDiagnostic().ToString();
        m_database = nullptr;
        m_owned.reset();
    }

    // The per-procedure path for one procedure. `cutOff`: the times its
    // description was cut off already. False when the connection is gone and
    // could not be reopened.
    bool DescribeAlone(std::size_t position, int cutOff, Described& into)
    {
        for (;;) {
            if (!m_database && !Reopen())
                return false;
            std::unique_ptr<DescribedProcedure> described = DescribeOnce(position);
            if (!described->description.Failed() || !m_database->ConnectionLost()) {
                m_established = true;
                m_reopens = 0;
                into.push_back(std::move(described));
                return true;
            }
            // A connection closed before it answered anything (a server that
            // limits sessions) cut nothing off: it was never usable.
            const DescriptionResult& result = described->result;
            const bool answered = m_established || result.parametersRead || result.noexecAccepted;
            Lose();
            if (answered && ++cutOff == 2) {
                // Lost again on a fresh connection: it fails as any failed description.
                into.push_back(std::move(described));
                return true;
            }
        }
    }

    // The parameters of the procedures at [begin, end) (from the owners'
    // query, else asked here) and their result sets in one batch. Whatever
    // the batch leaves unanswered goes the per-procedure path.
    bool DescribeBatched(std::size_t begin, std::size_t end, Described& into)
    {
        if (!m_database && !Reopen())
            return false;
        Described batch;
        std::vector<std::size_t> alone;  // offsets in the run
        // The procedure whose command the lost connection cut off, and whether
        // that counts as its first cut (the connection had answered before).
        std::size_t cutAt = end - begin;
        bool cutCounts = false;
        std::vector<std::string> probes;
        std::vector<std::size_t> probed;
        std::vector<std::string> messages;
        t_messages = &messages;
        bool lost = false;
        try {
            for (std::size_t at = begin; at < end; ++at) {
                batch.push_back(Start(at));
                DescribedProcedure& described = *batch.back();
                const ProcedureName& procedure = described.procedure;
                const OwnerParameters& bulk = *m_runs.parameters;
                std::vector<ParameterRow>& rows = described.description.parameters;
                if (bulk.ownersRead.count(procedure.owner)) {
                    const auto found = bulk.rows.find({procedure.owner, procedure.name});
                    if (found != bulk.rows.end())
                        rows = found->second;
                } else if (lost || !LoadParameterRows(*m_database, procedure, described.description, described.result)) {
                    // A failed parameter query is described as the per-procedure path describes it.
                    if (!lost && m_database->ConnectionLost()) {
                        lost = true;
                        cutAt = at - begin;
                        cutCounts = m_established || described.result.parametersRead;
                    }
                    rows.clear();
                    alone.push_back(at - begin);
                    continue;
                }
                if (described.result.parametersRead)
                    m_established = true;
                probes.push_back(ProbeText(procedure, rows));
                probed.push_back(at - begin);
            }
            std::vector<BatchedDescribe> answers;
            bool opened = false;
            if (!lost && !probes.empty())
                answers = DescribeInOneBatch(*m_database, probes, opened);
            bool anyAnswered = opened;
            std::size_t firstUnanswered = end - begin;
            for (std::size_t i = 0; i < answers.size(); ++i) {
                DescribedProcedure& described = *batch[probed[i]];
                if (answers[i].answered) {
                    CompleteFromBatch(described.description, described.result, answers[i]);
                    anyAnswered = true;
                } else {
                    firstUnanswered = std::min(firstUnanswered, probed[i]);
                    alone.push_back(probed[i]);
                }
            }
            if (answers.empty() && lost) {
                for (const std::size_t offset : probed)
                    alone.push_back(offset);
            }
            if (!answers.empty()) {
                if (firstUnanswered < end - begin && m_database->ConnectionLost()) {
                    // The batch was cut off in the description of its first unanswered procedure.
                    lost = true;
                    cutAt = firstUnanswered;
                    cutCounts = m_established || anyAnswered;
                } else {
                    m_established = true;
                }
            }
        } catch (const std::exception&) {
            // Nothing of a batch that raised is kept: each goes alone.
            alone.clear();
            for (std::size_t i = 0; i < batch.size(); ++i)
                alone.push_back(i);
        }
        t_messages = nullptr;
        if (!batch.empty())
            batch.front()->messages = std::move(messages);
        if (lost)
            Lose();
        else
            m_reopens = 0;
        std::sort(alone.begin(), alone.end());
        for (const std::size_t offset : alone) {
            if (m_queue.StopRequested()) {
                // Not delivered after a stop; nothing more is sent.
                FailWith(*batch[offset], "stopped");
                continue;
            }
            Described single;
            const int cutOff = (offset == cutAt && cutCounts) ? 1 : 0;
            if (!DescribeAlone(begin + offset, cutOff, single))
                return false;
            single.front()->messages.insert(single.front()->messages.begin(), batch[offset]->messages.begin(),
                                            batch[offset]->messages.end());
            batch[offset] = std::move(single.front());
        }
        into = std::move(batch);
        return true;
    }

    bool Reopen()
    {
        while (m_reopens < kReopensInARow) {
            ++m_reopens;
            if (!m_queue.Pause(kReopenPause))
                return false;
            // The reason is shown once, if the run ends for it, not per attempt.
            std::vector<std::string> ignored;
            t_messages = &ignored;
            std::string failure;
            m_owned = m_open(failure);
            t_messages = nullptr;
            if (m_owned) {
                m_database = m_owned.get();
                m_established = false;
                return true;
            }
            m_failure = failure;
        }
        return false;
    }

    DescriptionQueue& m_queue;
    const ConnectionOpener& m_open;
    const std::vector<ProcedureName>& m_procedures;
    const Runs& m_runs;
    CADODatabase* m_database = nullptr;
    std::unique_ptr<CADODatabase> m_owned;
    bool m_established = false;
    int m_reopens = 0;  // reopenings since a description last went through
    std::string m_failure;
};

// The chosen procedures' owners that have enough of them to be asked about whole.
std::vector<std::string> OwnersAskedWhole(const std::vector<ProcedureName>& procedures,
                                          const std::map<std::string, std::size_t>& listed)
{
    std::map<std::string, std::size_t> counts;
    for (const ProcedureName& procedure : procedures)
        ++counts[procedure.owner];
    std::vector<std::string> owners;
    for (const auto& [owner, count] : counts) {
        const auto has = listed.find(owner);
        const std::size_t all = has == listed.end() ? count : std::max(has->second, count);
        if (count >= kOwnerQueryThreshold && count * kOwnerQueryShare >= all)
            owners.push_back(owner);
    }
    return owners;
}

}  // namespace

DescriptionEnd DescribeProcedures(CADODatabase& first, const ConnectionOpener& open,
                                  const std::vector<ProcedureName>& procedures, unsigned connections,
                                  const DescriptionPlan& plan, const DescriptionHooks& hooks,
                                  const std::function<void(DescribedProcedure&)>& deliver)
{
    InstallCapturingHandler(hooks.showMessage);
    const unsigned count = std::max(1u, std::min<unsigned>(connections, static_cast<unsigned>(procedures.size())));

    // Runs of about an equal share per connection, at most a batch each.
    Runs runs;
    runs.batched = plan.batched;
    const std::size_t share = (procedures.size() + count - 1) / count;
    const std::size_t length = plan.batched ? std::clamp<std::size_t>(share, 1, std::max<std::size_t>(plan.batchSize, 1)) : 1;
    for (std::size_t at = 0; at < procedures.size(); at += length)
        runs.starts.push_back(at);
    runs.starts.push_back(procedures.size());
    const std::size_t total = runs.starts.size() - 1;

    // The owners' parameters are read on the first connection while the others are opened;
    // no worker describes before they are in.
    OwnerParameters parameters;
    runs.parameters = &parameters;
    std::promise<void> parametersRead;
    const std::shared_future<void> parametersIn = parametersRead.get_future().share();
    auto readParameters = [&] {
        try {
            if (plan.batched) {
                std::set<std::pair<std::string, std::string>> chosen;
                for (const ProcedureName& procedure : procedures)
                    chosen.insert({procedure.owner, procedure.name});
                parameters = LoadParametersOfOwners(first, OwnersAskedWhole(procedures, plan.listedPerOwner), chosen);
            }
        } catch (const std::exception&) {
            parameters = OwnerParameters{};  // each procedure's own query then
        }
        parametersRead.set_value();
    };

    // The finished runs that may wait for their turn: as many procedures as before, or a few batches.
    const std::size_t window = plan.batched ? 2 * static_cast<std::size_t>(count) + 1 : 8 * static_cast<std::size_t>(count) + 16;
    DescriptionQueue queue(total, procedures.size(), window, count, hooks.stopRequested);

    std::vector<std::thread> workers;
    workers.emplace_back([&] {
        readParameters();
        Describer(queue, open, procedures, runs).Run(&first, true);
    });
    for (unsigned i = 1; i < count; ++i) {
        workers.emplace_back([&] {
            // A connection that cannot be opened leaves its share to the others, silently:
            // the first connection's messages have been shown already.
            std::vector<std::string> ignored;
            t_messages = &ignored;
            std::string failure;
            std::unique_ptr<CADODatabase> database = open(failure);
            t_messages = nullptr;
            parametersIn.wait();
            if (database)
                Describer(queue, open, procedures, runs).Run(database.get(), false);
            else
                queue.Leave(nullptr, false, {});
        });
    }
    try {
        while (std::unique_ptr<DescribedProcedure> described = queue.Take()) {
            deliver(*described);
            if (hooks.stopRequested())
                queue.Stop();
        }
    } catch (...) {
        // The descriptions under way end; nothing more is started.
        queue.Stop();
        for (std::thread& worker : workers)
            worker.join();
        throw;
    }
    queue.Stop();
    for (std::thread& worker : workers)
        worker.join();
    return queue.End();
}

}  // namespace tolvane
