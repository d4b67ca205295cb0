#include "cli/ParallelDescription.h"

#include "cli/ErrorOutput.h"
#include "cli/Interruption.h"
#include "database/AdoDatabase.h"
#include "database/MessageHandler.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <map>
#include <mutex>
#include <thread>

namespace tolvane::cli {

namespace {

// Where the database layer's messages go on this thread; null: stderr.
thread_local std::vector<std::string>* t_messages = nullptr;

void InstallCapturingHandler()
{
    SetMessageHandler([](const std::string&, const std::string& text, unsigned) {
        if (t_messages)
            t_messages->push_back(text);
        else
            PrintDatabaseMessage(text);
    });
}

// Descriptions waiting for their turn, and the positions still to hand out.
class DescriptionQueue {
public:
    DescriptionQueue(std::size_t total, std::size_t window) : m_total(total), m_window(window) {}

    // The next position to describe, or false when none is left. Waits while
    // the finished ones ahead of the caller's turn would pile up.
    bool Claim(std::size_t& position)
    {
        std::unique_lock lock(m_mutex);
        m_space.wait(lock, [&] { return m_stopped || m_next >= m_total || m_next < m_delivered + m_window; });
        if (StopRequested())
            StopLocked();
        if (m_stopped || m_next >= m_total)
            return false;
        position = m_next++;
        return true;
    }

    void Finished(std::size_t position, std::unique_ptr<DescribedProcedure> described)
    {
        std::lock_guard lock(m_mutex);
        m_done.emplace(position, std::move(described));
        m_ready.notify_one();
    }

    // No more positions are handed out; those under way are still finished.
    void Stop()
    {
        std::lock_guard lock(m_mutex);
        StopLocked();
    }

    // The next description in order; null once all, or after a stop all
    // that were started, have been taken.
    std::unique_ptr<DescribedProcedure> Take()
    {
        std::unique_lock lock(m_mutex);
        m_ready.wait(lock, [&] {
            return m_delivered >= m_total || m_done.count(m_delivered) > 0 || (m_stopped && m_delivered >= m_next);
        });
        if (!m_done.count(m_delivered))
            return nullptr;
        auto node = m_done.extract(m_delivered);
        ++m_delivered;
        m_space.notify_all();
        return std::move(node.mapped());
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
    bool m_stopped = false;
    std::map<std::size_t, std::unique_ptr<DescribedProcedure>> m_done;
};

void DescribeOn(CADODatabase& database, const std::vector<ProcedureName>& procedures, DescriptionQueue& queue)
{
    std::size_t position = 0;
    while (queue.Claim(position)) {
        auto described = std::make_unique<DescribedProcedure>();
        described->procedure = procedures[position];
        t_messages = &described->messages;
        try {
            described->result = LoadProcedureDescription(database, described->procedure, described->parameters,
                                                         described->resultColumns);
        } catch (const std::exception& e) {
            // On a worker thread nothing may escape: the procedure's description failed.
            described->result.failed = true;
            described->result.error = e.what();
        }
        t_messages = nullptr;
        queue.Finished(position, std::move(described));
    }
}

}  // namespace

void PrintDatabaseMessage(const std::string& text)
{
    // After a stop the database's messages are those of the cancel.
    if (StopSignal() != 0)
        return;
    std::fprintf(stderr, "%s\n", Printable(text, true).c_str());
}

void DescribeProcedures(CADODatabase& first, const ConnectionOpener& open,
                        const std::vector<ProcedureName>& procedures, unsigned connections, const std::function<void(DescribedProcedure&)>& deliver)
{
    InstallCapturingHandler();
    const unsigned count = std::max(1u, std::min<unsigned>(connections, static_cast<unsigned>(procedures.size())));
    DescriptionQueue queue(procedures.size(), 8 * static_cast<std::size_t>(count) + 16);

    std::vector<std::thread> workers;
    workers.emplace_back([&] { DescribeOn(first, procedures, queue); });
    for (unsigned i = 1; i < count; ++i) {
        workers.emplace_back([&] {
            // A connection that cannot be opened leaves its share to the others, silently:
            // the first connection's messages have been shown already.
            std::vector<std::string> ignored;
            t_messages = &ignored;
            std::unique_ptr<CADODatabase> database = open();
            t_messages = nullptr;
            if (database)
                DescribeOn(*database, procedures, queue);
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
    for (std::thread& worker : workers)
        worker.join();
}

}  // namespace tolvane::cli
