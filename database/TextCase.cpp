#include "database/TextCase.h"

#include "platform/AsciiCase.h"

namespace tolvane {

std::string LowerAscii(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower)
        c = LowerAsciiLetter(c);
    return lower;
}

bool EqualNoCase(std::string_view a, std::string_view b) { return EqualAsciiNoCase(a, b); }

}  // namespace tolvane
