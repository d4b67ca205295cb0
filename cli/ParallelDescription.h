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

using ConnectionOpener = std::function<std::unique_ptr<CADODatabase>()>;

// Describes the procedures over up to `connections` connections at once:
// `first`, already open, and more from `open` (one that cannot be opened
// is done without). NOEXEC is kept per connection, so each description runs
// all its commands on one. `deliver` gets the descriptions on the calling
// thread in the order of `procedures`, so what it prints and writes does not
// depend on how many connections there were. A stop request ends the run
// after the descriptions under way.
void DescribeProcedures(CADODatabase& first, const ConnectionOpener& open,
                        const std::vector<ProcedureName>& procedures, unsigned connections, const std::function<void(DescribedProcedure&)>& deliver);

}  // namespace tolvane::cli
