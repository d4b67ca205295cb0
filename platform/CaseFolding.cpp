#include "platform/CaseFolding.h"

#include "platform/Utf16.h"

#include <algorithm>
#include <iterator>

namespace tolvane {

namespace {

struct Folding {
    char32_t code;
    char32_t folded;
};

// Sorted by code.
constexpr Folding kFoldings[] = {
#include "CaseFoldingTable.inc"
};

}  // namespace

char32_t FoldCodePoint(char32_t code)
{
    if (code < 0x80)
        return code >= 'A' && code <= 'Z' ? code - 'A' + 'a' : code;
    const auto found = std::lower_bound(std::begin(kFoldings), std::end(kFoldings), code,
                                        [](const Folding& f, char32_t c) { return f.code < c; });
    return found != std::end(kFoldings) && found->code == code ? found->folded : code;
}

std::string FoldCase(std::string_view utf8)
{
    std::string folded;
    folded.reserve(utf8.size());
    for (std::size_t at = 0; at < utf8.size();) {
        const auto byte = static_cast<unsigned char>(utf8[at]);
        if (byte < 0x80) {
            folded += byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte - 'A' + 'a') : utf8[at];
            ++at;
            continue;
        }
        const std::size_t start = at;
        const char32_t code = NextCodePoint(utf8, at);
        const std::string_view bytes = utf8.substr(start, at - start);
        // What is not UTF-8 is no letter: kept as it came.
        if (code == kReplacementCharacter && bytes != "\xEF\xBF\xBD")
            folded += bytes;
        else
            AppendUtf8(folded, FoldCodePoint(code));
    }
    return folded;
}

}  // namespace tolvane
