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

// Positions of the chosen procedures among `available`: all of them in
// order for --all, else each --procedure in the order given (once). Throws
// UsageError naming a procedure that is not there.
std::vector<std::size_t> ChooseProcedures(const std::vector<std::string>& available, const Options& options);

}  // namespace tolvane::cli
