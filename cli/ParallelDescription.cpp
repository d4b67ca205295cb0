#include "cli/ParallelDescription.h"

#include "cli/ErrorOutput.h"
#include "cli/Interruption.h"
#include "database/AdoDatabase.h"
#include "database/MessageHandler.h"
#include "platform/Console.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace tolvane::cli {

namespace {

// Where the database layer's messages go on this thread; null: stderr.
thread_local std::vector<std::string>* t_messages = nullptr;

void InstallCapturingHandler()
{
    SetMessageHandler([](const DatabaseMessage& message) {
        if (t_messages)
            t_messages->push_back(message.text);
        else
            PrintDatabaseMessage(message.text);
    });
}

// Descriptions waiting for their turn, and the positions still to hand out.
class DescriptionQueue {
public:
    DescriptionQueue(std::size_t total, std::size_t window, unsigned workers)
        : m_total(total), m_window(window), m_workers(workers)
    {
    }

    // The next position to describe (one handed back first), or false when
    // none is left. Waits while the finished ones ahead of the caller's turn
    // would pile up, and while one under way may still be handed back.
    bool Claim(std::size_t& position)
    {
        std::unique_lock lock(m_mutex);
        m_space.wait(lock, [&] {
            return StopRequested() || m_stopped || !m_returned.empty() ||
                   (m_next >= m_total ? m_underWay == 0 : m_next < m_delivered + m_window);
        });
        if (StopRequested())
            StopLocked();
        if (m_stopped)
            return false;
        if (!m_returned.empty()) {
            position = *m_returned.begin();
            m_returned.erase(m_returned.begin());
        } else if (m_next < m_total) {
            position = m_next++;
        } else {
            return false;
        }
        ++m_underWay;
        return true;
    }

    void Finished(std::size_t position, std::unique_ptr<DescribedProcedure> described)
    {
        std::lock_guard lock(m_mutex);
        m_done.emplace(position, std::move(described));
        --m_underWay;
        m_ready.notify_one();
        m_space.notify_all();
    }

    // A worker ends. One whose connection is gone hands back the position it
    // held, for the others; when none is left, nothing more can be described.
    void Leave(const std::size_t* heldPosition, bool lost, const std::string& failure)
    {
        std::lock_guard lock(m_mutex);
        if (heldPosition) {
            m_returned.insert(*heldPosition);
            --m_underWay;
        }
        if (lost)
            m_failure = failure;
        // The last worker gone with work left: no connection can be had.
        if (--m_workers == 0 && !m_stopped && (!m_returned.empty() || m_next < m_total))
            m_away = true;
        m_space.notify_all();
        m_ready.notify_all();
    }

    // Waits the pause before reopening a connection; false when a stop came.
    bool Pause(std::chrono::milliseconds pause)
    {
        std::unique_lock lock(m_mutex);
        m_space.wait_for(lock, pause, [&] { return m_stopped || StopRequested(); });
        return !m_stopped && !StopRequested();
    }

    // No more positions are handed out; those under way are still finished.
    void Stop()
    {
        std::lock_guard lock(m_mutex);
        StopLocked();
    }

    // The next description in order; null once all, or after a stop or the
    // loss of every connection all that were finished in order, have been taken.
    std::unique_ptr<DescribedProcedure> Take()
    {
        std::unique_lock lock(m_mutex);
        m_ready.wait(lock, [&] {
            return m_delivered >= m_total || m_done.count(m_delivered) > 0 ||
                   ((m_stopped || m_away) && m_underWay == 0);
        });
        if (!m_done.count(m_delivered))
            return nullptr;
        auto node = m_done.extract(m_delivered);
        ++m_delivered;
        m_space.notify_all();
        return std::move(node.mapped());
    }

    DescriptionEnd End()
    {
        std::lock_guard lock(m_mutex);
        DescriptionEnd end;
        end.serverAway = m_away && m_delivered < m_total;
        end.undescribed = m_total - m_delivered;
        end.failure = m_failure;
        return end;
    }

private:
    void StopLocked()
    {
        m_stopped = true;
        m_space.notify_all();
        m_ready.notify_all();
    }

    const std::size_t m_total;
    const std::size_t m_window;
    std::mutex m_mutex;
    std::condition_variable m_space;
    std::condition_variable m_ready;
    std::size_t m_next = 0;
    std::size_t m_delivered = 0;
    std::size_t m_underWay = 0;
    unsigned m_workers;
    bool m_stopped = false;
    bool m_away = false;
    std::string m_failure;
    std::set<std::size_t> m_returned;
    std::map<std::size_t, std::unique_ptr<DescribedProcedure>> m_done;
};

constexpr int kReopensInARow = 2;
constexpr std::chrono::milliseconds kReopenPause{500};

// One worker: describes on its connection, and reopens it when it is lost.
class Describer {
public:
    Describer(DescriptionQueue& queue, const ConnectionOpener& open, const std::vector<ProcedureName>& procedures)
        : m_queue(queue), m_open(open), m_procedures(procedures)
    {
    }

    // `established`: the connection has answered a command already.
    void Run(CADODatabase* database, bool established)
    {
        m_database = database;
        m_established = established;
        std::size_t position = 0;
        while (m_queue.Claim(position)) {
            if (!DescribeAt(position)) {
                m_queue.Leave(&position, true, m_failure);
                return;
            }
        }
        m_queue.Leave(nullptr, false, {});
    }

private:
    std::unique_ptr<DescribedProcedure> DescribeOnce(std::size_t position)
    {
        auto described = std::make_unique<DescribedProcedure>();
        described->procedure = m_procedures[position];
        described->description.procedure = described->procedure;
        t_messages = &described->messages;
        try {
            described->result = LoadProcedureDescription(*m_database, described->procedure, described->description);
        } catch (const std::exception& e) {
            // On a worker thread nothing may escape: the procedure's description failed.
            described->result.failed = true;
            described->result.error = e.what();
            described->description.failed = true;
            described->description.error = e.what();
        }
        t_messages = nullptr;
        return described;
    }

    // False when the connection is gone and could not be reopened.
    bool DescribeAt(std::size_t position)
    {
        int cutOff = 0;
        for (;;) {
            if (!m_database && !Reopen())
                return false;
            std::unique_ptr<DescribedProcedure> described = DescribeOnce(position);
            if (!described->result.failed || !m_database->ConnectionLost()) {
                m_established = true;
                m_reopens = 0;
                m_queue.Finished(position, std::move(described));
                return true;
            }
            // A connection closed before it answered anything (a server that
            // limits sessions) cut nothing off: it was never usable.
            const DescriptionResult& result = described->result;
            const bool answered = m_established || result.parametersRead || result.noexecAccepted;
            m_failure = m_database->LastDiagnostic().ToString();
            m_database = nullptr;
            m_owned.reset();
            if (answered && ++cutOff == 2) {
                // Lost again on a fresh connection: it fails as any failed description.
                m_queue.Finished(position, std::move(described));
                return true;
            }
        }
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
    CADODatabase* m_database = nullptr;
    std::unique_ptr<CADODatabase> m_owned;
    bool m_established = false;
    int m_reopens = 0;  // reopenings since a description last went through
    std::string m_failure;
};

}  // namespace

void PrintDatabaseMessage(const std::string& text)
{
    // After a stop the database's messages are those of the cancel.
    if (StopSignal() != 0)
        return;
    WriteText(stderr, Printable(text, true) + "\n");
}

DescriptionEnd DescribeProcedures(CADODatabase& first, const ConnectionOpener& open,
                                  const std::vector<ProcedureName>& procedures, unsigned connections,
                                  const std::function<void(DescribedProcedure&)>& deliver)
{
    InstallCapturingHandler();
    const unsigned count = std::max(1u, std::min<unsigned>(connections, static_cast<unsigned>(procedures.size())));
    DescriptionQueue queue(procedures.size(), 8 * static_cast<std::size_t>(count) + 16, count);

    std::vector<std::thread> workers;
    workers.emplace_back([&] { Describer(queue, open, procedures).Run(&first, true); });
    for (unsigned i = 1; i < count; ++i) {
        workers.emplace_back([&] {
            // A connection that cannot be opened leaves its share to the others, silently:
            // the first connection's messages have been shown already.
            std::vector<std::string> ignored;
            t_messages = &ignored;
            std::string failure;
            std::unique_ptr<CADODatabase> database = open(failure);
            t_messages = nullptr;
            if (database)
                Describer(queue, open, procedures).Run(database.get(), false);
            else
                queue.Leave(nullptr, false, {});
        });
    }
    try {
        while (std::unique_ptr<DescribedProcedure> described = queue.Take()) {
            deliver(*described);
            if (StopRequested())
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

}  // namespace tolvane::cli
