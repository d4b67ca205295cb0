#pragma once

namespace tolvane {

// Column layout of the parameter and result-column lists.
inline constexpr int kParameterColumns = 5;  // No, Name, Direction, Type, Size
inline constexpr int kResultColumns = 4;     // No, Name, Type, Size

// The cells of each row, by position.
struct ParameterCell {
    static constexpr int Name = 1;
    static constexpr int Direction = 2;
    static constexpr int Type = 3;
    static constexpr int Size = 4;
};
struct ResultCell {
    static constexpr int Name = 1;
    static constexpr int Type = 2;
    static constexpr int Size = 3;
};

}  // namespace tolvane
