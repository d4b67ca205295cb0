#pragma once

namespace tolvane {

// Column layout of the parameter and result-column lists.
inline constexpr int kParameterColumns = 5;  // No, Name, Direction, Type, Size
inline constexpr int kResultColumns = 4;     // No, Name, Type, Size

}  // namespace tolvane
