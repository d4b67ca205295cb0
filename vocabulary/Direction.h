#pragma once

#include <string>

namespace tolvane {

// A parameter's direction, as the catalogue's COLUMN_TYPE gives it (0 to 5);
// Unlisted for any other kind.
enum class Direction { Unknown, Input, Output, ResultColumn, ParamOutput, ReturnValue, Unlisted };

// The kind text of a catalogue row ("0" to "5", the whole text) -> its direction.
Direction DirectionOfKind(const std::string& parameterKind);

// The direction's text in the parameter list and in a catalogue file:
// "INPUT", "OUTPUT", ..., "UNKNOWN" for kind 0 and "Unknown" for Unlisted.
const char* DirectionText(Direction direction);

// A catalogue file's direction text, compared without regard to case; a text
// that names no direction is Unlisted.
Direction DirectionOfText(const std::string& text);

}  // namespace tolvane
