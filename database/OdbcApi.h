#pragma once

// The ODBC headers, for this layer's sources only (no public header of the
// layer includes this one). Windows' headers must come first there.

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#endif
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include "platform/Utf16.h"

#include <string>
#include <string_view>
#include <vector>

namespace tolvane {

static_assert(sizeof(SQLWCHAR) == 2, "the wide ODBC calls take UTF-16");

// UTF-8 as the wide calls take it, with a terminating zero unit.
struct WideText {
    std::vector<SQLWCHAR> units;
    explicit WideText(std::string_view utf8)
    {
        units.reserve(utf8.size() + 1);
        AppendUtf16(units, utf8);
        units.push_back(0);
    }
    SQLWCHAR* Data() { return units.data(); }
    // In units, without the terminating zero.
    std::size_t Length() const { return units.size() - 1; }
};

// Wide text that the driver wrote, as UTF-8; stops at a zero unit, since
// a driver manager that converts for a narrow driver may count bytes.
inline std::string FromWide(const SQLWCHAR* units, std::size_t length)
{
    std::size_t end = 0;
    while (end < length && units[end] != 0)
        ++end;
    return Utf16ToUtf8(units, end);
}

}  // namespace tolvane
