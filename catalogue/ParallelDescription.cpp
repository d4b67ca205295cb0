#include "catalogue/ParallelDescription.h"

#include "catalogue/BatchedDescription.h"
#include "catalogue/CatalogueError.h"
#include "catalogue/DescriptionQueue.h"
#include "catalogue/OwnerParameterStream.h"
#include "database/AdoDatabase.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <map>
#include <thread>

namespace tolvane {

namespace {

// What the owners' parameters read ahead of the batches may hold (four times
// as much at most while the order differs). The rows of 50,000 procedures of
// 11 parameters came to about 125 MiB when all were held.
constexpr std::size_t kParametersAhead = 8u << 20;

constexpr int kReopensInARow = 2;
constexpr std::chrono::milliseconds kReopenPause{500};

// The positions of the procedures each run covers, and the owners' parameters as they are read.
struct Runs {
    std::vector<std::size_t> starts;  // run i: [starts[i], starts[i + 1])
    OwnerParameterStream* parameters = nullptr;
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
        try {
            described->result = LoadProcedureDescription(*m_database, described->procedure, described->description);
        } catch (const std::exception& e) {
            // On a worker thread nothing may escape: the procedure's description failed.
            FailWith(*described, e.what());
        }
        return described;
    }

    void Lose()
    {
        m_failure = LastErrorOf(*m_database).diagnostic.ToString();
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

    // A batch under way: its descriptions, those left to the per-procedure
    // path, and where a lost connection cut it off.
    struct Batch {
        std::size_t begin = 0;
        std::size_t size = 0;
        Described described;
        std::vector<std::size_t> alone;  // offsets in the batch
        // The procedure whose command the lost connection cut off, and whether
        // that counts as its first cut (the connection had answered before).
        std::size_t cutAt = 0;
        bool cutCounts = false;
        bool lost = false;
        std::vector<std::string> probes;
        std::vector<std::size_t> probed;  // the offset of each probe's procedure
    };

    // Each procedure's parameters: from the owners' query, else asked here. A
    // procedure whose query fails goes alone, as the per-procedure path describes it.
    void ReadBatchParameters(Batch& batch)
    {
        for (std::size_t at = batch.begin; at < batch.begin + batch.size; ++at) {
            batch.described.push_back(Start(at));
            DescribedProcedure& described = *batch.described.back();
            const ProcedureName& procedure = described.procedure;
            std::vector<ParameterRow>& rows = described.description.parameters;
            if (m_runs.parameters && m_runs.parameters->Take(procedure, rows)) {
            } else if (m_queue.StopRequested()) {
                // After a stop nothing more is asked: left alone, it is not delivered.
                rows.clear();
                batch.alone.push_back(at - batch.begin);
                continue;
            } else if (batch.lost ||
                       !LoadParameterRows(*m_database, procedure, described.description, described.result)) {
                if (!batch.lost && m_database->ConnectionLost()) {
                    batch.lost = true;
                    batch.cutAt = at - batch.begin;
                    batch.cutCounts = m_established || described.result.parametersRead;
                }
                rows.clear();
                batch.alone.push_back(at - batch.begin);
                continue;
            }
            if (described.result.parametersRead)
                m_established = true;
            batch.probes.push_back(ProbeText(procedure, rows));
            batch.probed.push_back(at - batch.begin);
        }
    }

    // The result sets of all the probed procedures in one command; what it
    // leaves unanswered goes alone.
    void DescribeBatchResultSets(Batch& batch)
    {
        std::vector<BatchedDescribe> answers;
        bool opened = false;
        if (!batch.lost && !batch.probes.empty())
            answers = DescribeInOneBatch(*m_database, batch.probes, opened);
        bool anyAnswered = opened;
        std::size_t firstUnanswered = batch.size;
        for (std::size_t i = 0; i < answers.size(); ++i) {
            DescribedProcedure& described = *batch.described[batch.probed[i]];
            if (answers[i].answered) {
                CompleteFromBatch(described.description, described.result, answers[i]);
                anyAnswered = true;
            } else {
                firstUnanswered = std::min(firstUnanswered, batch.probed[i]);
                batch.alone.push_back(batch.probed[i]);
            }
        }
        if (answers.empty() && batch.lost) {
            for (const std::size_t offset : batch.probed)
                batch.alone.push_back(offset);
        }
        if (!answers.empty()) {
            if (firstUnanswered < batch.size && m_database->ConnectionLost()) {
                // The batch was cut off in the description of its first unanswered procedure.
                batch.lost = true;
                batch.cutAt = firstUnanswered;
                batch.cutCounts = m_established || anyAnswered;
            } else {
                m_established = true;
            }
        }
    }

    // The procedures the batch left, each on the per-procedure path, in
    // order. False when the connection is gone and could not be reopened.
    bool DescribeLeftAlone(Batch& batch)
    {
        std::sort(batch.alone.begin(), batch.alone.end());
        for (const std::size_t offset : batch.alone) {
            if (m_queue.StopRequested()) {
                // Not delivered after a stop; nothing more is sent.
                FailWith(*batch.described[offset], "stopped");
                continue;
            }
            Described single;
            const int cutOff = (offset == batch.cutAt && batch.cutCounts) ? 1 : 0;
            if (!DescribeAlone(batch.begin + offset, cutOff, single))
                return false;
            batch.described[offset] = std::move(single.front());
        }
        return true;
    }

    // The parameters of the procedures at [begin, end) (from the owners'
    // query, else asked here) and their result sets in one batch. Whatever
    // the batch leaves unanswered goes the per-procedure path.
    bool DescribeBatched(std::size_t begin, std::size_t end, Described& into)
    {
        if (!m_database && !Reopen())
            return false;
        Batch batch;
        batch.begin = begin;
        batch.size = end - begin;
        batch.cutAt = batch.size;
        try {
            ReadBatchParameters(batch);
            DescribeBatchResultSets(batch);
        } catch (const std::exception&) {
            // Nothing of a batch that raised is kept: each goes alone.
            batch.alone.clear();
            for (std::size_t i = 0; i < batch.described.size(); ++i)
                batch.alone.push_back(i);
        }
        if (batch.lost)
            Lose();
        else
            m_reopens = 0;
        if (!DescribeLeftAlone(batch))
            return false;
        into = std::move(batch.described);
        return true;
    }

    bool Reopen()
    {
        while (m_reopens < kReopensInARow) {
            ++m_reopens;
            if (!m_queue.Pause(kReopenPause))
                return false;
            // The reason is shown once, if the run ends for it, not per attempt.
            std::string failure;
            m_owned = m_open(failure);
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

    // The owners' parameters are read on the first connection while the others describe.
    std::unique_ptr<OwnerParameterStream> stream;
    if (plan.batched) {
        stream = std::make_unique<OwnerParameterStream>(procedures, OwnersAskedWhole(procedures, plan.listedPerOwner),
                                                        kParametersAhead, count - 1);
        runs.parameters = stream.get();
    }

    // The finished runs that may wait for their turn: as many procedures as before, or a few batches.
    const std::size_t window = plan.batched ? 2 * static_cast<std::size_t>(count) + 1 : 8 * static_cast<std::size_t>(count) + 16;
    DescriptionQueue queue(total, procedures.size(), window, count, hooks.stopRequested);

    std::vector<std::thread> workers;
    workers.emplace_back([&] {
        if (stream)
            stream->Read(first, hooks.stopRequested);
        Describer(queue, open, procedures, runs).Run(&first, true);
    });
    for (unsigned i = 1; i < count; ++i) {
        workers.emplace_back([&] {
            // A connection that cannot be opened leaves its share to the others, silently:
            // the first connection's failures have been shown already.
            std::string failure;
            std::unique_ptr<CADODatabase> database = open(failure);
            if (stream)
                stream->ConsumerStarted(database != nullptr);
            if (database) {
                Describer(queue, open, procedures, runs).Run(database.get(), false);
                if (stream)
                    stream->ConsumerLeft();
            } else {
                queue.Leave(nullptr, false, {});
            }
        });
    }
    auto stop = [&] {
        queue.Stop();
        if (stream)
            stream->Stop();
    };
    try {
        while (std::unique_ptr<DescribedProcedure> described = queue.Take()) {
            deliver(*described);
            if (hooks.stopRequested())
                stop();
        }
    } catch (...) {
        // The descriptions under way end; nothing more is started.
        stop();
        for (std::thread& worker : workers)
            worker.join();
        throw;
    }
    stop();
    for (std::thread& worker : workers)
        worker.join();
    return queue.End();
}

}  // namespace tolvane
