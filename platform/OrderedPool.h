#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace tolvane {

// Jobs run on a few threads; their results are taken back in the order the
// jobs were given. Without threads each job runs when it is given.
template <class Result>
class OrderedPool {
public:
    explicit OrderedPool(unsigned threads)
    {
        try {
            for (unsigned i = 0; i < threads; ++i)
                m_threads.emplace_back([this] { Work(); });
        } catch (const std::system_error&) {
            // The threads made so far do the work; with none, each job runs when it is given.
        }
    }
    ~OrderedPool()
    {
        {
            std::lock_guard lock(m_mutex);
            m_bStopping = true;
            m_queue.clear();
        }
        m_workAvailable.notify_all();
        for (std::thread& thread : m_threads)
            thread.join();
    }
    OrderedPool(const OrderedPool&) = delete;
    OrderedPool& operator=(const OrderedPool&) = delete;

    // The job must not throw. `weight` (the bytes it holds, say) counts in
    // WaitingWeight until its result is taken.
    void Add(std::function<Result()> job, std::size_t weight = 0)
    {
        auto slot = std::make_shared<Slot>();
        slot->job = std::move(job);
        slot->weight = weight;
        m_weight += weight;
        if (m_threads.empty()) {
            slot->result = slot->job();
            slot->done = true;
            m_inOrder.push_back(std::move(slot));
            return;
        }
        {
            std::lock_guard lock(m_mutex);
            m_inOrder.push_back(slot);
            m_queue.push_back(std::move(slot));
        }
        m_workAvailable.notify_one();
    }

    // Jobs given whose results were not taken yet, and their weight.
    std::size_t Waiting() const { return m_inOrder.size(); }
    std::size_t WaitingWeight() const { return m_weight; }

    // The next result in order into `result`: false when there is none, or
    // (without `wait`) when it is not ready yet.
    bool Next(Result& result, bool wait)
    {
        if (m_inOrder.empty())
            return false;
        const std::shared_ptr<Slot> slot = m_inOrder.front();
        {
            std::unique_lock lock(m_mutex);
            if (!slot->done) {
                if (!wait)
                    return false;
                m_bWaiting = true;
                m_jobDone.wait(lock, [&slot] { return slot->done; });
                m_bWaiting = false;
            }
        }
        m_inOrder.pop_front();
        m_weight -= slot->weight;
        result = std::move(slot->result);
        return true;
    }

private:
    struct Slot {
        std::function<Result()> job;
        Result result{};
        bool done = false;
        std::size_t weight = 0;
    };

    void Work()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_workAvailable.wait(lock, [this] { return m_bStopping || !m_queue.empty(); });
            if (m_bStopping)
                return;
            const std::shared_ptr<Slot> slot = std::move(m_queue.front());
            m_queue.pop_front();
            lock.unlock();
            Result result = slot->job();
            lock.lock();
            slot->result = std::move(result);
            slot->done = true;
            if (m_bWaiting)
                m_jobDone.notify_one();
        }
    }

    std::vector<std::thread> m_threads;
    std::mutex m_mutex;
    std::condition_variable m_workAvailable;
    std::condition_variable m_jobDone;
    bool m_bWaiting = false;
    bool m_bStopping = false;
    std::deque<std::shared_ptr<Slot>> m_queue;    // waiting to run
    std::deque<std::shared_ptr<Slot>> m_inOrder;  // waiting to be taken (the caller's thread only)
    std::size_t m_weight = 0;                     // of m_inOrder
};

}  // namespace tolvane
