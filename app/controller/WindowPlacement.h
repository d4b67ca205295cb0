#pragma once

#include <string>
#include <vector>

namespace tolvane {

class Profile;

// The main window's size and the widths the user gave the lists' columns,
// kept in the profile between runs under keys of their own (the five
// settings keys are not touched). Sizes are in the face's own units
// (pixels); a width of 0 is a column left to follow its contents.
struct WindowPlacement {
    int width = 0;   // 0: the template's size
    int height = 0;
    std::vector<int> parameterColumns;  // empty: none set by the user
    std::vector<int> resultColumns;

    static WindowPlacement Load(Profile& profile);
    void Save(Profile& profile) const;
};

// "0,120,0,60": one width per column; empty for a text that is not such a
// list of `columns` widths.
std::vector<int> ParseColumnWidths(const std::string& text, std::size_t columns);
std::string ColumnWidthsText(const std::vector<int>& widths);

// Rows of a list as text to paste elsewhere: the headings, then each row,
// its cells separated by tabs, each line ended by `lineEnd`. `rows` are
// row numbers in list order; empty means every row.
class RowList;
std::string ListText(const RowList& list, const std::vector<std::string>& headings,
                     const std::vector<int>& rows, const std::string& lineEnd);

}  // namespace tolvane
