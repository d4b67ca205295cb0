#pragma once

#include "catalogue/DescriptionLoader.h"
#include "description/ProcedureDescription.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tolvane {

class CADODatabase;

// One procedure as a connection described it.
struct DescribedProcedure {
    ProcedureName procedure;
    DescriptionResult result;
    ProcedureDescription description;
};

// A new connection, or null with the driver's reason in `failure`.
using ConnectionOpener = std::function<std::unique_ptr<CADODatabase>(std::string& failure)>;

// How describing ended when not every procedure was delivered for a reason
// of the server's: every connection was lost and none could be reopened.
struct DescriptionEnd {
    bool serverAway = false;
    std::size_t undescribed = 0;  // procedures never delivered
    std::string failure;          // the driver's reason for the last failed reopening
};

// How the descriptions are asked for. Batched: the parameters of the
// owners with many chosen procedures in one query on `first` before
// anything else, then the result sets of up to `batchSize` procedures per
// command, spread over the connections; a procedure a batch leaves
// unanswered (an error that ended the batch, a lost connection) is
// described again on its own, as the per-procedure path describes it, so
// each gets the description and the failure it would get there.
struct DescriptionPlan {
    bool batched = false;
    std::size_t batchSize = 100;
    // The procedures each owner has in the server's list (to weigh asking
    // about an owner whole); an owner not in it counts its chosen ones only.
    std::map<std::string, std::size_t> listedPerOwner;
};

// An owner's parameters are read whole when at least this many of its
// procedures are chosen and at least one in kOwnerQueryShare of those it
// has; below, by the exact query about each, which is fewer bytes and less
// time. Measured on the stand-in at 2 ms per round trip (--jobs 4): the
// whole query about an owner of 4,500 procedures took 0.37-0.44 s however
// many were chosen, each procedure's own query about 1 ms more per
// procedure; 8 chosen took 0.07 s in all.
inline constexpr std::size_t kOwnerQueryThreshold = 8;
inline constexpr std::size_t kOwnerQueryShare = 16;

// Describes the procedures over up to `connections` connections at once:
// `first`, already open, and more from `open` (one that cannot be opened,
// or that the server closes before it answers, is done without). NOEXEC is
// kept per connection, so each description runs all its commands on one.
// `deliver` gets the descriptions on the calling thread in the order of
// `procedures`, so what it prints and writes does not depend on how many
// connections there were. A connection lost during a description is
// reopened (at most twice in a row, after a short pause) and that
// description is tried once more; a worker that cannot reopen hands its
// procedure to the others. A stop request ends the run after the
// descriptions under way.
// What describing asks of its caller: whether to stop (checked while
// waiting and between descriptions).
struct DescriptionHooks {
    std::function<bool()> stopRequested = [] { return false; };
};

DescriptionEnd DescribeProcedures(CADODatabase& first, const ConnectionOpener& open,
                                  const std::vector<ProcedureName>& procedures, unsigned connections,
                                  const DescriptionPlan& plan, const DescriptionHooks& hooks,
                                  const std::function<void(DescribedProcedure&)>& deliver);

}  // namespace tolvane
