#include "description/RowTable.h"

namespace tolvane {

RowTable::RowTable(int columnCount) : m_nColumns(columnCount > 0 ? columnCount : 1) {}

int RowTable::GetItemCount() const { return static_cast<int>(m_rows.size()); }

std::string RowTable::GetItemText(int row, int column) const
{
    if (row < 0 || row >= GetItemCount() || column < 0 || column >= m_nColumns)
        return {};
    return m_rows[static_cast<std::size_t>(row)].cells[static_cast<std::size_t>(column)];
}

long RowTable::GetItemData(int row) const
{
    if (row < 0 || row >= GetItemCount())
        return 0;
    return m_rows[static_cast<std::size_t>(row)].data;
}

int RowTable::InsertItem(const std::string& text)
{
    Row row;
    row.cells.resize(static_cast<std::size_t>(m_nColumns));
    row.cells[0] = text;
    m_rows.push_back(std::move(row));
    const int index = GetItemCount() - 1;
    Notify(Change::RowInserted, index, 0);
    return index;
}

bool RowTable::SetItemText(int row, int column, const std::string& text)
{
    if (row < 0 || row >= GetItemCount() || column < 0 || column >= m_nColumns)
        return false;
    m_rows[static_cast<std::size_t>(row)].cells[static_cast<std::size_t>(column)] = text;
    Notify(Change::CellChanged, row, column);
    return true;
}

bool RowTable::SetItemData(int row, long data)
{
    if (row < 0 || row >= GetItemCount())
        return false;
    m_rows[static_cast<std::size_t>(row)].data = data;
    return true;
}

void RowTable::DeleteAllItems()
{
    m_rows.clear();
    Notify(Change::Reset, -1, -1);
}

}  // namespace tolvane
