#include "generator/vocabulary/DirectionName.h"

#include "platform/AsciiCase.h"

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
    // An embedded NUL never matches: the expected texts have none.
    return EqualNoCase(direction, expected);
}

}  // namespace tolvane
