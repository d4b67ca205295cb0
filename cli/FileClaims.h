#pragma once

#include "output/WrapperFiles.h"
#include "description/ProcedureName.h"

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tolvane::cli {

// The files each procedure of a run gets, claimed in the run's order: a
// procedure whose name is empty gets none, and one whose files an earlier
// procedure has (names equal when folded, as folders on Windows and macOS
// compare them) is not written.
class FileClaims {
public:
    // `stripPrefixes`: removed from the name after the owner before the files
    // and the class are named (never from the procedure called).
    explicit FileClaims(std::vector<std::string> stripPrefixes = {}) : m_stripPrefixes(std::move(stripPrefixes)) {}

    struct Claim {
        enum Kind { Free, EmptyName, Taken } kind = Free;
        WrapperFileNames names;
        std::string earlier;  // Taken: the text of the procedure that has the files
        bool stripped = false;  // Taken: a prefix was removed from this or the earlier one's name
    };
    Claim ClaimFor(const ProcedureName& procedure);

private:
    std::vector<std::string> m_stripPrefixes;
    // Header names, folded, and the procedure that has them; both files share
    // the stem, so the header's name stands for the pair.
    struct Holder {
        std::string text;
        bool stripped = false;
    };
    std::unordered_map<std::string, Holder> m_taken;
};

// For the message about a Taken claim: why two names met, when a prefix was removed.
inline std::string StrippedNote(const FileClaims::Claim& claim)
{
    return claim.stripped ? " (the same once names.stripPrefixes removed a prefix)" : "";
}

// Why a claim that is not Free gets no files, as a run that writes nothing
// says it (`text`: the procedure's text; `destPath`: the folder's prefix).
std::string WouldNotBeWritten(const FileClaims::Claim& claim, const std::string& text, const std::string& destPath);

}  // namespace tolvane::cli
