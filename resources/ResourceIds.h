#pragma once

#include <string>

namespace tolvane::resources {

inline constexpr int kIconMain = 128;
inline constexpr int kBitmapClass = 131;

inline constexpr int kStringAboutBox = 101;  // "&About Tolvane..."
inline constexpr int kStringVersion = 102;   // "v2.01"

// The string table; empty for a number it does not hold.
std::string LoadResourceString(int id);

}  // namespace tolvane::resources
