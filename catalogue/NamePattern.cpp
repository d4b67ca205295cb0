#include "catalogue/NamePattern.h"

#include "platform/AsciiCase.h"

#include <algorithm>

namespace tolvane {

bool MatchesPattern(const std::string& pattern, const std::string& text)
{
    const std::string p = LowerAscii(pattern);
    const std::string t = LowerAscii(text);
    // Greedy match with one back-track point: the last star seen.
    std::size_t pi = 0, ti = 0;
    std::size_t star = std::string::npos, resume = 0;
    while (ti < t.size()) {
        if (pi < p.size() && (p[pi] == '?' || p[pi] == t[ti])) {
            ++pi;
            ++ti;
        } else if (pi < p.size() && p[pi] == '*') {
            star = pi++;
            resume = ti;
        } else if (star != std::string::npos) {
            pi = star + 1;
            ti = ++resume;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == '*')
        ++pi;
    return pi == p.size();
}

bool NameFilter::Passes(const std::string& listedText, const std::string& owner) const
{
    const auto matches = [&](const std::string& pattern) { return MatchesPattern(pattern, listedText); };
    if (!include.empty() && std::none_of(include.begin(), include.end(), matches))
        return false;
    if (std::any_of(exclude.begin(), exclude.end(), matches))
        return false;
    if (owners.empty())
        return true;
    return std::any_of(owners.begin(), owners.end(),
                       [&](const std::string& o) { return EqualNoCase(o, owner); });
}

std::vector<std::size_t> FindListedName(const std::vector<std::string>& listed, const std::string& name)
{
    std::vector<std::size_t> exact, folded;
    for (std::size_t i = 0; i < listed.size(); ++i) {
        if (listed[i] == name)
            exact.push_back(i);
        else if (EqualNoCase(listed[i], name))
            folded.push_back(i);
    }
    return exact.empty() ? folded : exact;
}

}  // namespace tolvane
