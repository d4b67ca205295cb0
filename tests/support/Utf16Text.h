#pragma once

// UTF-16 with its mark, as PowerShell 5.1 writes a file (characters of the BMP).

#include <cstddef>
#include <string>

namespace tolvane::test {

inline std::string Utf16Le(const std::string& utf8)
{
    std::string out = "\xFF\xFE";
    for (std::size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        const std::size_t length = c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        unsigned code = length == 3 ? c & 0x0F : length == 2 ? c & 0x1F : c;
        for (std::size_t k = 1; k < length; ++k)
            code = (code << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += length;
        out += static_cast<char>(code & 0xFF);
        out += static_cast<char>(code >> 8);
    }
    return out;
}

}  // namespace tolvane::test
