#pragma once

#include "catalogue/ParallelDescription.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace tolvane {

using Described = std::vector<std::unique_ptr<DescribedProcedure>>;

// Descriptions waiting for their turn, and the positions still to hand out.
// A position is a run of procedures described together (one procedure on
// the per-procedure path).
class DescriptionQueue {
public:
    DescriptionQueue(std::size_t total, std::size_t procedures, std::size_t window, unsigned workers,
                     const std::function<bool()>& stopRequested)
        : m_total(total), m_procedures(procedures), m_window(window), m_stopRequested(stopRequested),
          m_workers(workers)
    {
    }

    bool StopRequested() const { return m_stopRequested(); }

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

    void Finished(std::size_t position, Described described)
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
    // loss of every connection all that were finished in order, have been
    // taken. Called by one thread only.
    std::unique_ptr<DescribedProcedure> Take()
    {
        if (m_taking < m_current.size()) {
            ++m_taken;
            return std::move(m_current[m_taking++]);
        }
        m_current.clear();
        m_taking = 0;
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
        lock.unlock();
        m_current = std::move(node.mapped());
        return Take();
    }

    DescriptionEnd End()
    {
        std::lock_guard lock(m_mutex);
        DescriptionEnd end;
        end.serverAway = m_away && m_taken < m_procedures;
        end.undescribed = m_procedures - m_taken;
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
    const std::size_t m_procedures;
    const std::size_t m_window;
    const std::function<bool()>& m_stopRequested;
    Described m_current;  // the run being taken, outside the lock
    std::size_t m_taking = 0;
    std::size_t m_taken = 0;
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
    std::map<std::size_t, Described> m_done;
};

}  // namespace tolvane
