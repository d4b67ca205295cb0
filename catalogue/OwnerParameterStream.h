#pragma once

#include "description/ProcedureDescription.h"

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tolvane {

class CADODatabase;
class CADORecordset;

// The parameter rows of the chosen procedures of some owners, from one batch
// that asks about each of those owners whole, read on a connection of its
// own while the batches that need the rows are described. The server answers
// in the order of owner and name; what is read ahead of the batches is held
// up to `heldLimit` bytes, and up to four times as much while a describer
// waits for a procedure further on (the chosen ones in another order), so
// memory does not grow with the number of procedures.
class OwnerParameterStream {
public:
    // `procedures` (the chosen ones) outlive the stream. `consumers`: the
    // describers that may take rows; while none may, the reader holds all it reads.
    OwnerParameterStream(const std::vector<ProcedureName>& procedures, std::vector<std::string> owners,
                         std::size_t heldLimit, unsigned consumers);

    // Reads the answer on `database` to its end, until it breaks off or a stop.
    void Read(CADODatabase& database, const std::function<bool()>& stopRequested);

    // The rows of a chosen procedure, waiting while the answer may still bring
    // them. False: ask its own query (its owner is not read whole, the answer
    // broke off before it, it lies further on than may be read ahead, it was
    // taken before, or describing stops).
    bool Take(const ProcedureName& procedure, std::vector<ParameterRow>& rows);

    // A consumer's connection is open (`opened`) or could not be; a consumer leaves.
    void ConsumerStarted(bool opened);
    void ConsumerLeft();

    void Stop();

private:
    struct Held {
        std::vector<ParameterRow> rows;
        std::size_t bytes = 0;
    };
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    std::size_t IndexOf(std::string_view owner, std::string_view name) const;
    bool ReadOwner(CADORecordset& recordset, const std::function<bool()>& stopRequested);
    bool Hold(std::size_t index, Held held, const std::function<bool()>& stopRequested);
    bool MayConsume() const { return m_pendingConsumers + m_liveConsumers > 0; }

    std::vector<std::pair<std::string_view, std::string_view>> m_keys;  // sorted, unique
    const std::vector<std::string> m_ownerList;
    const std::set<std::string> m_owners;
    const std::size_t m_limit;
    const std::size_t m_hardLimit;

    mutable std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::condition_variable m_room;
    std::vector<bool> m_settled;  // per key: taken, or asked elsewhere; its rows are not kept
    std::map<std::size_t, Held> m_held;
    std::size_t m_heldBytes = 0;
    std::set<std::string> m_ownersDone;  // read to the end of their answer
    unsigned m_waiting = 0;  // describers waiting for a procedure not read yet
    bool m_ended = false;
    bool m_stopped = false;
    unsigned m_pendingConsumers = 0;
    unsigned m_liveConsumers = 0;
};

}  // namespace tolvane
