#pragma once

#include <string>

namespace tolvane {

// Shown in place of a password.
inline constexpr const char* kPasswordMask = "*****";

// The text with every occurrence of a non-empty secret replaced by the mask.
std::string WithoutSecret(std::string text, const std::string& secret);

}  // namespace tolvane
