#include "generator/text/ByteOrderMark.h"

#include <algorithm>

namespace tolvane {

std::string_view ByteOrderMarkFor(std::string_view text)
{
    const bool ascii = std::all_of(text.begin(), text.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    return ascii ? std::string_view() : kUtf8ByteOrderMark;
}

}  // namespace tolvane
