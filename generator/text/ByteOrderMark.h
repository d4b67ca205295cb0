#pragma once

#include <string_view>

namespace tolvane {

// The UTF-8 byte-order mark that starts a generated file whose text is not
// pure ASCII, or nothing. Without it MSVC reads the file in the ANSI code
// page and misreads every non-ASCII name; GCC and Clang skip it. A pure
// ASCII file reads the same in every code page and stays without one.
std::string_view ByteOrderMarkFor(std::string_view text);

inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

}  // namespace tolvane
