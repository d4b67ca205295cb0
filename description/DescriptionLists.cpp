#include "description/DescriptionLists.h"

namespace tolvane {

namespace {

template <typename Row>
const Row* RowAt(const std::vector<Row>& rows, int row)
{
    return row >= 0 && static_cast<std::size_t>(row) < rows.size() ? &rows[static_cast<std::size_t>(row)] : nullptr;
}

}  // namespace

int ParameterList::GetItemCount() const { return static_cast<int>(m_description->parameters.size()); }

std::string ParameterList::GetItemText(int row, int column) const
{
    const ParameterRow* p = RowAt(m_description->parameters, row);
    if (!p)
        return {};
    switch (column) {
    case 0: return std::to_string(row);
    case ParameterCell::Name: return p->name;
    case ParameterCell::Direction: return DirectionText(p->direction);
    case ParameterCell::Type: return p->type;
    case ParameterCell::Size: return p->size.text;
    default: return {};
    }
}

long ParameterList::GetItemData(int row) const
{
    const ParameterRow* p = RowAt(m_description->parameters, row);
    return p ? p->odbcType : 0;
}

int ResultColumnList::GetItemCount() const { return static_cast<int>(m_description->resultColumns.size()); }

std::string ResultColumnList::GetItemText(int row, int column) const
{
    const ResultColumnRow* c = RowAt(m_description->resultColumns, row);
    if (!c)
        return {};
    switch (column) {
    case 0: return std::to_string(row);
    case ResultCell::Name: return c->name;
    case ResultCell::Type: return c->type;
    case ResultCell::Size: return c->size.text;
    default: return {};
    }
}

int ResultListWithRemarks::GetItemCount() const
{
    return m_columns.GetItemCount() + static_cast<int>(DescriptionRemarks(*m_columns.Description()).size());
}

std::string ResultListWithRemarks::GetItemText(int row, int column) const
{
    const int columns = m_columns.GetItemCount();
    if (row < columns)
        return m_columns.GetItemText(row, column);
    const std::vector<std::string> remarks = DescriptionRemarks(*m_columns.Description());
    const std::size_t at = static_cast<std::size_t>(row - columns);
    return column == ResultCell::Name && at < remarks.size() ? remarks[at] : std::string();
}

}  // namespace tolvane
