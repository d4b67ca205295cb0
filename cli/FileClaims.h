#pragma once

#include "output/WrapperFiles.h"
#include "description/ProcedureName.h"

#include <string>
#include <unordered_map>

namespace tolvane::cli {

// The files each procedure of a run gets, claimed in the run's order: a
// procedure whose name is empty gets none, and one whose files an earlier
// procedure has (names equal when folded, as folders on Windows and macOS
// compare them) is not written.
class FileClaims {
public:
    struct Claim {
        enum Kind { Free, EmptyName, Taken } kind = Free;
        WrapperFileNames names;
        std::string earlier;  // Taken: the text of the procedure that has the files
    };
    Claim ClaimFor(const ProcedureName& procedure);

private:
    // Header names, folded, and the procedure that has them; both files share
    // the stem, so the header's name stands for the pair.
    std::unordered_map<std::string, std::string> m_taken;
};

}  // namespace tolvane::cli
