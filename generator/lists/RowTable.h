#pragma once

#include "generator/lists/RowList.h"

#include <functional>
#include <string>
#include <vector>

namespace tolvane {

// A plain in-memory list with the row operations the catalogue reader
// needs. Views (the window's list views) watch it through the observer.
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

    // Called after every change; a view refreshes from the table.
    struct Change {
        enum Kind { Reset, RowInserted, CellChanged } kind;
        int row;
        int column;
    };
    using Observer = std::function<void(const Change&)>;
    void SetObserver(Observer observer) { m_observer = std::move(observer); }

private:
    struct Row {
        std::vector<std::string> cells;
        long data = 0;
    };
    void Notify(Change::Kind kind, int row, int column) const;

    int m_nColumns;
    std::vector<Row> m_rows;
    Observer m_observer;
};

}  // namespace tolvane
