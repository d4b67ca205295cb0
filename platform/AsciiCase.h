#pragma once

#include <algorithm>
#include <string>
#include <string_view>

namespace tolvane {

// The one case folding of the system: only ASCII letters fold, as strncasecmp
// does in the C locale and as the driver manager folds key names, drivers,
// data sources and field names.
constexpr char LowerAsciiLetter(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

inline std::string LowerAscii(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower)
        c = LowerAsciiLetter(c);
    return lower;
}

inline bool EqualNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return LowerAsciiLetter(x) == LowerAsciiLetter(y);
           });
}

}  // namespace tolvane
