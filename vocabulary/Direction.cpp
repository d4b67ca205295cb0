#include "vocabulary/Direction.h"

#include "platform/AsciiCase.h"

namespace tolvane {

namespace {

const struct {
    const char* kind;
    Direction direction;
    const char* text;
} kDirections[] = {
    {"0", Direction::Unknown, "UNKNOWN"},      {"1", Direction::Input, "INPUT"},
    {"2", Direction::Output, "OUTPUT"},        {"3", Direction::ResultColumn, "RESULT_COL"},
    {"4", Direction::ParamOutput, "PARAM_OUTPUT"}, {"5", Direction::ReturnValue, "RETURN_VALUE"},
};

}  // namespace

Direction DirectionOfKind(const std::string& parameterKind)
{
    for (const auto& entry : kDirections) {
        if (parameterKind == entry.kind)
            return entry.direction;
    }
    return Direction::Unlisted;
}

const char* DirectionText(Direction direction)
{
    for (const auto& entry : kDirections) {
        if (direction == entry.direction)
            return entry.text;
    }
    return "Unknown";
}

Direction DirectionOfText(const std::string& text)
{
    // What an unlisted kind is written as reads back as itself.
    if (text == "Unknown")
        return Direction::Unlisted;
    // An embedded NUL never matches: the listed texts have none.
    for (const auto& entry : kDirections) {
        if (EqualNoCase(text, entry.text))
            return entry.direction;
    }
    return Direction::Unlisted;
}

}  // namespace tolvane
