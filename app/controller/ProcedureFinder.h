#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tolvane {

// Finds the procedure box's items by a part of their text: every item whose
// text (owner included) contains the typed text, letter case ignored in
// every script (simple case folding), in list order. The texts are folded once per list, so each keystroke is one
// pass over them; a keystroke that extends the text searches only the
// items the shorter text found.
class ProcedureFinder {
public:
    // Takes the list's items; call again whenever they change.
    void Reset(const std::vector<std::string>& items);
    // The indices of the matching items; every item for an empty text.
    const std::vector<int>& Matches(std::string_view typed);

private:
    std::vector<std::string> m_folded;
    std::string m_typed;
    std::vector<int> m_matches;
    bool m_bValid = false;
};

}  // namespace tolvane
