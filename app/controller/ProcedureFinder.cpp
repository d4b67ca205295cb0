#include "app/controller/ProcedureFinder.h"

#include "platform/CaseFolding.h"

#include <numeric>

namespace tolvane {

void ProcedureFinder::Reset(const std::vector<std::string>& items)
{
    m_folded.clear();
    m_folded.reserve(items.size());
    for (const std::string& item : items)
        m_folded.push_back(FoldCase(item));
    m_bValid = false;
}

const std::vector<int>& ProcedureFinder::Matches(std::string_view typed)
{
    const std::string folded = FoldCase(typed);
    if (m_bValid && folded == m_typed)
        return m_matches;
    // Whatever contains the longer text contains the shorter one.
    const bool narrowing = m_bValid && folded.starts_with(m_typed);
    std::vector<int> matches;
    if (narrowing) {
        for (const int item : m_matches)
            if (m_folded[static_cast<std::size_t>(item)].find(folded) != std::string::npos)
                matches.push_back(item);
    } else if (folded.empty()) {
        matches.resize(m_folded.size());
        std::iota(matches.begin(), matches.end(), 0);
    } else {
        for (std::size_t item = 0; item < m_folded.size(); ++item)
            if (m_folded[item].find(folded) != std::string::npos)
                matches.push_back(static_cast<int>(item));
    }
    m_matches = std::move(matches);
    m_typed = folded;
    m_bValid = true;
    return m_matches;
}

}  // namespace tolvane
