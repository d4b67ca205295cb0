#pragma once

#include <string>

namespace tolvane {

// Catalogue parameter kind ("0" to "5") -> direction text of the parameter list.
std::string DirectionName(const std::string& parameterKind);

// Direction texts are compared without regard to case.
bool IsDirection(const std::string& direction, const char* expected);

}  // namespace tolvane
