#pragma once

#include <string>

namespace tolvane {

// What the generator reads of a list: the three read operations of a
// list view. Any row store offering them can stand behind the settings.
class RowList {
public:
    virtual ~RowList() = default;

    virtual int GetItemCount() const = 0;
    // A cell outside the rows or columns reads as an empty text.
    virtual std::string GetItemText(int row, int column) const = 0;
    // Item data of a row; 0 outside the rows.
    virtual long GetItemData(int row) const = 0;
};

// Rows of a list that may be missing: none.
inline int RowCount(const RowList* list) { return list ? list->GetItemCount() : 0; }

}  // namespace tolvane
