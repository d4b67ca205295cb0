/*
 * Reads the parameter rows of whole owners on one thread while describers on others collect them
 * procedure by procedure. Read walks the batch's answers, ReadOwner groups neighbouring rows, and
 * Hold puts each group into a map from which Take removes it. One mutex guards that map, the
 * settled flags and the counters; m_arrived wakes describers and m_room wakes the reader. A false
 * from Take leaves the caller to query that procedure itself.
 */
#include "catalogue/OwnerParameterStream.h"

#include "catalogue/BatchedDescription.h"
#include "catalogue/RecordsetReading.h"
#include "database/AdoRecordset.h"

#include <algorithm>
#include <chrono>

namespace tolvane {

namespace {

std::size_t RowBytes(const ParameterRow& row)
{
    // Capacity is counted rather than length, since that is the memory a held row really occupies.
    return sizeof row + row.name.capacity() + row.type.capacity() + row.size.text.capacity();
}

// How often a reader waiting for room looks whether describing stops.
constexpr std::chrono::milliseconds kStopLook{50};

}  // namespace

OwnerParameterStream::OwnerParameterStream(const std::vector<ProcedureName>& procedures,
                                           std::vector<std::string> owners, std::size_t heldLimit,
                                           unsigned consumers)
    : m_ownerList(std::move(owners)),
      m_owners(m_ownerList.begin(), m_ownerList.end()),
      m_limit(heldLimit),
      m_hardLimit(4 * heldLimit),
      m_pendingConsumers(consumers)
{
    // The keys are views into `procedures`, so its strings must neither move nor change while the
    // stream lives. Sorting serves the binary search in IndexOf, and a procedure listed twice
    // shares one slot.
    m_keys.reserve(procedures.size());
    for (const ProcedureName& procedure : procedures)
        m_keys.emplace_back(procedure.owner, procedure.name);
    std::sort(m_keys.begin(), m_keys.end());
    m_keys.erase(std::unique(m_keys.begin(), m_keys.end()), m_keys.end());
    m_settled.assign(m_keys.size(), false);
}

std::size_t OwnerParameterStream::IndexOf(std::string_view owner, std::string_view name) const
{
    const std::pair<std::string_view, std::string_view> key{owner, name};
    const auto found = std::lower_bound(m_keys.begin(), m_keys.end(), key);
    return found != m_keys.end() && *found == key ? static_cast<std::size_t>(found - m_keys.begin()) : kNone;
}

void OwnerParameterStream::Read(CADODatabase& database, const std::function<bool()>& stopRequested)
{
    if (!m_ownerList.empty()) {
        std::string text = BatchOpeningText();
        for (const std::string& owner : m_ownerList)
            text += "; " + OwnerParameterQueryText(owner);
        CADORecordset recordset(&database, 500);
        try {
            // An owner's answer counts only when every answer before it came as expected.
            if (recordset.Open(text)) {
                for (const std::string& owner : m_ownerList) {
                    // Open stands on the result of the opening text, so each owner's answer is one
                    // step further, in the order of m_ownerList.
                    if (recordset.NextRecordset() != CADORecordset::NextResult::Opened)
                        break;
                    if (!ReadOwner(recordset, stopRequested))
                        break;
                    std::lock_guard lock(m_mutex);
                    // Marked only after the owner's last rows went through Hold: Take reads a
                    // missing entry of a finished owner as a procedure without parameters.
                    m_ownersDone.insert(owner);
                    m_arrived.notify_all();
                }
            }
        } catch (const std::exception&) {
            // What was not read is asked procedure by procedure.
        }
        try {
            CloseIfOpen(recordset);
        } catch (const ComError&) {
        }
    }
    std::lock_guard lock(m_mutex);
    // Take waits without a timeout, so this must be set after a failed or partial reading too.
    m_ended = true;
    m_arrived.notify_all();
}

bool OwnerParameterStream::ReadOwner(CADORecordset& recordset, const std::function<bool()>& stopRequested)
{
    // A procedure's rows come together; they are passed on when the next procedure's begin.
    std::size_t current = kNone;
    Held held;
    try {
        while (!recordset.m_pRecordset->IsEOF()) {
            const ProcedureName row = ProcedureOfRow(recordset);
            const std::size_t index = IndexOf(row.owner, row.name);
            if (index != current && current != kNone) {
                if (!Hold(current, std::move(held), stopRequested))
                    return false;
                // Moving leaves the old byte count behind; a fresh Held sets it back to zero.
                held = Held{};
                current = kNone;
            }
            if (index != kNone) {
                current = index;
                held.rows.push_back(ParameterRowAt(recordset));
                held.bytes += RowBytes(held.rows.back());
            }
            if (!recordset.MoveNext())
                return false;
        }
    } catch (const ComError&) {
        return false;
    }
    // The last procedure has no following row to push it out, so it is passed on here.
    return current == kNone || Hold(current, std::move(held), stopRequested);
}

bool OwnerParameterStream::Hold(std::size_t index, Held held, const std::function<bool()>& stopRequested)
{
    std::unique_lock lock(m_mutex);
    if (stopRequested())
        m_stopped = true;
    // A describer that gave up on this procedure will not come back for it: its rows are dropped
    // and reading goes on.
    if (m_settled[index] || m_stopped)
        return !m_stopped;
    m_heldBytes += held.bytes;
    m_held.emplace(index, std::move(held));
    m_arrived.notify_all();
    // While a describer waits for a procedure not read yet, the reader goes on up to the
    // hard limit; there, those waiting ask their own.
    while (m_heldBytes > m_limit && MayConsume() && !m_stopped && (m_waiting == 0 || m_heldBytes > m_hardLimit)) {
        // Wakes describers so that they see the hard limit passed. With a limit of 10 MB, the
        // reader pauses above 10 MB when nobody waits, and above 40 MB even when somebody does.
        m_arrived.notify_all();
        // The wait is timed because nothing signals m_room when `stopRequested` turns true.
        m_room.wait_for(lock, kStopLook);
        if (stopRequested())
            m_stopped = true;
    }
    return !m_stopped;
}

bool OwnerParameterStream::Take(const ProcedureName& procedure, std::vector<ParameterRow>& rows)
{
    if (!m_owners.count(procedure.owner))
        return false;
    const std::size_t index = IndexOf(procedure.owner, procedure.name);
    std::unique_lock lock(m_mutex);
    if (index == kNone || m_settled[index])
        return false;
    for (;;) {
        // Held rows are looked for first, so they are still handed out after the end or a stop.
        const auto found = m_held.find(index);
        if (found != m_held.end()) {
            rows = std::move(found->second.rows);
            m_heldBytes -= found->second.bytes;
            m_held.erase(found);
            m_settled[index] = true;
            m_room.notify_all();
            return true;
        }
        if (m_ownersDone.count(procedure.owner)) {
            // The owner's answer has no row of it.
            rows.clear();
            m_settled[index] = true;
            return true;
        }
        if (m_ended || m_stopped || (m_heldBytes > m_hardLimit && MayConsume())) {
            // Settling makes Hold discard these rows if they arrive later; otherwise they would
            // take up room for good.
            m_settled[index] = true;
            return false;
        }
        ++m_waiting;
        // A reader paused between the two limits may go on now that m_waiting is not zero.
        m_room.notify_all();
        m_arrived.wait(lock);
        --m_waiting;
    }
}

void OwnerParameterStream::ConsumerStarted(bool opened)
{
    std::lock_guard lock(m_mutex);
    // Both counters change under one lock, so the reader never sees a consumer missing in between.
    // Call this once per consumer: the counters are unsigned and would wrap below zero.
    --m_pendingConsumers;
    if (opened)
        ++m_liveConsumers;
    m_room.notify_all();
}

void OwnerParameterStream::ConsumerLeft()
{
    std::lock_guard lock(m_mutex);
    // Only for a consumer that started with `opened` true. When the last one leaves, the reader no
    // longer pauses for room.
    --m_liveConsumers;
    m_room.notify_all();
}

void OwnerParameterStream::Stop()
{
    std::lock_guard lock(m_mutex);
    m_stopped = true;
    m_arrived.notify_all();
    m_room.notify_all();
}

}  // namespace tolvane
