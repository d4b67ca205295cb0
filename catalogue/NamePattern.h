#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tolvane {

// A pattern over the texts of the procedure list: `*` stands for any run of
// characters, `?` for one; letters match whatever their case.
bool MatchesPattern(const std::string& pattern, const std::string& text);

// Which procedures a run takes from the list by patterns.
struct NameFilter {
    std::vector<std::string> include;  // empty: every procedure
    std::vector<std::string> exclude;
    std::vector<std::string> owners;   // empty: every owner

    // `owner` is the procedure's owner (schema), compared in any letter case.
    bool Passes(const std::string& listedText, const std::string& owner) const;
};

// Positions of `name` among the listed texts: the exact matches, or when
// there are none, those that differ from it only in letter case.
std::vector<std::size_t> FindListedName(const std::vector<std::string>& listed, const std::string& name);

}  // namespace tolvane
