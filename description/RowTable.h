#pragma once

#include "description/RowList.h"

#include <string>
#include <vector>

namespace tolvane {

// A plain in-memory list, for lists kept by hand rather than as views of a
// description. Views watch it through the observer.
class RowTable : public RowList {
public:
    explicit RowTable(int columnCount);

    int GetItemCount() const override;
    std::string GetItemText(int row, int column) const override;
    long GetItemData(int row) const override;

    int ColumnCount() const { return m_nColumns; }

    // Appends a row whose column 0 is `text`; returns its index.
    int InsertItem(const std::string& text);
    // False for a cell outside the rows or columns.
    bool SetItemText(int row, int column, const std::string& text);
    bool SetItemData(int row, long data);
    void DeleteAllItems();

private:
    struct Row {
        std::vector<std::string> cells;
        long data = 0;
    };
    int m_nColumns;
    std::vector<Row> m_rows;
};

}  // namespace tolvane
