#include "generator/vocabulary/DirectionName.h"

#include <algorithm>
#include <cstring>

namespace tolvane {

std::string DirectionName(const std::string& parameterKind)
{
    static const struct {
        const char* kind;
        const char* name;
    } kDirections[] = {
        {"0", "UNKNOWN"},      {"1", "INPUT"},        {"2", "OUTPUT"},
        {"3", "RESULT_COL"},   {"4", "PARAM_OUTPUT"}, {"5", "RETURN_VALUE"},
    };
    for (const auto& entry : kDirections) {
        if (parameterKind == entry.kind)
            return entry.name;
    }
    return "Unknown";
}

bool IsDirection(const std::string& direction, const char* expected)
{
    // ASCII letters fold, as strncasecmp does in the C locale; an embedded NUL never matches.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return std::strlen(expected) == direction.size() &&
           std::equal(direction.begin(), direction.end(), expected,
                      [&](char a, char b) { return lower(a) == lower(b); });
}

}  // namespace tolvane
