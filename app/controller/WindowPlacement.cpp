#include "app/controller/WindowPlacement.h"

#include "description/RowList.h"
#include "generator/settings/Profile.h"

#include <charconv>

namespace tolvane {

namespace {

constexpr const char* kWidthKey = "WindowWidth";
constexpr const char* kHeightKey = "WindowHeight";
constexpr const char* kParameterColumnsKey = "ParameterColumns";
constexpr const char* kResultColumnsKey = "ResultColumns";

// A window or column no screen holds is not taken from the profile.
constexpr int kLargest = 100000;

int SavedSize(Profile& profile, const char* key)
{
    const int value = profile.GetProfileInt(key, 0);
    return value > 0 && value <= kLargest ? value : 0;
}

}  // namespace

WindowPlacement WindowPlacement::Load(Profile& profile)
{
    WindowPlacement placement;
    placement.width = SavedSize(profile, kWidthKey);
    placement.height = SavedSize(profile, kHeightKey);
    placement.parameterColumns = ParseColumnWidths(profile.GetProfileString(kParameterColumnsKey, {}), 5);
    placement.resultColumns = ParseColumnWidths(profile.GetProfileString(kResultColumnsKey, {}), 4);
    return placement;
}

void WindowPlacement::Save(Profile& profile) const
{
    profile.WriteProfileInt(kWidthKey, width);
    profile.WriteProfileInt(kHeightKey, height);
    profile.WriteProfileString(kParameterColumnsKey, ColumnWidthsText(parameterColumns));
    profile.WriteProfileString(kResultColumnsKey, ColumnWidthsText(resultColumns));
}

std::vector<int> ParseColumnWidths(const std::string& text, std::size_t columns)
{
    std::vector<int> widths;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        const char* first = text.data() + start;
        const char* last = text.data() + (comma == std::string::npos ? text.size() : comma);
        int width = 0;
        const auto [next, error] = std::from_chars(first, last, width);
        if (error != std::errc() || next != last || width < 0 || width > kLargest)
            return {};
        widths.push_back(width);
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    if (widths.size() != columns)
        return {};
    return widths;
}

std::string ColumnWidthsText(const std::vector<int>& widths)
{
    std::string text;
    for (const int width : widths) {
        if (!text.empty())
            text += ',';
        text += std::to_string(width);
    }
    return text;
}

std::string ListText(const RowList& list, const std::vector<std::string>& headings,
                     const std::vector<int>& rows, const std::string& lineEnd)
{
    std::string text;
    auto line = [&](auto cell, std::size_t count) {
        for (std::size_t column = 0; column < count; ++column) {
            if (column > 0)
                text += '\t';
            text += cell(static_cast<int>(column));
        }
        text += lineEnd;
    };
    line([&](int column) { return headings[static_cast<std::size_t>(column)]; }, headings.size());
    auto row = [&](int r) {
        line([&](int column) { return list.GetItemText(r, column); }, headings.size());
    };
    if (rows.empty()) {
        for (int r = 0; r < list.GetItemCount(); ++r)
            row(r);
    } else {
        for (const int r : rows)
            if (r >= 0 && r < list.GetItemCount())
                row(r);
    }
    return text;
}

}  // namespace tolvane
