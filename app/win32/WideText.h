#pragma once

#include "platform/Utf16.h"

#include <string>
#include <string_view>

namespace tolvane {

// The window works in UTF-8; the wide calls of the system take UTF-16.
inline std::wstring Wide(std::string_view utf8)
{
    std::wstring out;
    AppendUtf16(out, utf8);
    return out;
}

inline std::string Narrow(const wchar_t* text, std::size_t length)
{
    return Utf16ToUtf8(text, length);
}

inline std::string Narrow(const std::wstring& text) { return Narrow(text.data(), text.size()); }

}  // namespace tolvane
