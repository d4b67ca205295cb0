#pragma once

#include "cli/Options.h"

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

namespace tolvane::cli {

class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Positions of the chosen procedures among `available` (the listed texts,
// with each one's owner and own name beside it in `procedures`): see
// ChooseListed. Throws UsageError naming a procedure that is not there.
std::vector<std::size_t> ChooseProcedures(const std::vector<std::string>& available, const Options& options,
                                          const std::vector<ProcedureName>& procedures);

}  // namespace tolvane::cli
