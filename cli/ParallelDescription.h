#pragma once

#include "catalogue/DescriptionLoader.h"
#include "description/ProcedureDescription.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tolvane {
class CADODatabase;
}

namespace tolvane::cli {

// One procedure as a connection described it, with the database layer's
// messages shown meanwhile, so that they can be printed in their turn.
struct DescribedProcedure {
    ProcedureName procedure;
    DescriptionResult result;
    ProcedureDescription description;
    std::vector<std::string> messages;
};

// A message of the database layer on stderr, printable.
void PrintDatabaseMessage(const std::string& text);

// A new connection, or null with the driver's reason in `failure`.
using ConnectionOpener = std::function<std::unique_ptr<CADODatabase>(std::string& failure)>;

// How describing ended when not every procedure was delivered for a reason
// of the server's: every connection was lost and none could be reopened.
struct DescriptionEnd {
    bool serverAway = false;
    std::size_t undescribed = 0;  // procedures never delivered
    std::string failure;          // the driver's reason for the last failed reopening
};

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
DescriptionEnd DescribeProcedures(CADODatabase& first, const ConnectionOpener& open,
                                  const std::vector<ProcedureName>& procedures, unsigned connections,
                                  const std::function<void(DescribedProcedure&)>& deliver);

}  // namespace tolvane::cli
