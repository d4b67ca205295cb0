#pragma once

// UTF-8 (the program's text) to and from UTF-16 (the driver's wide text).
// Nothing here fails: a byte that is not UTF-8 and a surrogate without its
// partner each become U+FFFD.

#include <cstddef>
#include <string>
#include <string_view>

namespace tolvane {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// The code point that starts at `at`, which moves past it; an ill-formed
// sequence gives U+FFFD and moves past its longest valid beginning (at
// least one byte). `at` must be before the end.
char32_t NextCodePoint(std::string_view utf8, std::size_t& at);
void AppendUtf8(std::string& out, char32_t codePoint);

// Units of 16 bits of any type (char16_t, the driver's SQLWCHAR).
template <class Unit>
std::string Utf16ToUtf8(const Unit* units, std::size_t count)
{
    std::string out;
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const char32_t unit = static_cast<char16_t>(units[i]);
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < count) {
            const char32_t low = static_cast<char16_t>(units[i + 1]);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                ++i;
                continue;
            }
        }
        AppendUtf8(out, unit >= 0xD800 && unit <= 0xDFFF ? kReplacementCharacter : unit);
    }
    return out;
}

// Appends the UTF-16 form of the text to a container of 16-bit units.
template <class Units>
void AppendUtf16(Units& out, std::string_view utf8)
{
    using Unit = typename Units::value_type;
    for (std::size_t at = 0; at < utf8.size();) {
        const char32_t code = NextCodePoint(utf8, at);
        if (code < 0x10000) {
            out.push_back(static_cast<Unit>(code));
        } else {
            out.push_back(static_cast<Unit>(0xD800 + ((code - 0x10000) >> 10)));
            out.push_back(static_cast<Unit>(0xDC00 + ((code - 0x10000) & 0x3FF)));
        }
    }
}

std::string Utf16ToUtf8(std::u16string_view text);
std::u16string Utf8ToUtf16(std::string_view text);

}  // namespace tolvane
