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

namespace {
std::size_t ColumnsOfEverySet(const ProcedureDescription& d)
{
    std::size_t columns = 0;
    for (std::size_t set = 0; set < d.ResultSetCount(); ++set)
        columns += d.ResultSet(set).size();
    return columns;
}
}  // namespace

int ResultListWithRemarks::GetItemCount() const
{
    const ProcedureDescription& d = *m_columns.Description();
    return static_cast<int>(ColumnsOfEverySet(d) + DescriptionRemarks(d).size());
}

std::string ResultListWithRemarks::GetItemText(int row, int column) const
{
    const ProcedureDescription& d = *m_columns.Description();
    if (row < 0)
        return {};
    if (d.furtherResultSets.empty() && row < m_columns.GetItemCount())
        return m_columns.GetItemText(row, column);
    // With several sets each column says its set: 2:0 is the second set's first.
    std::size_t at = static_cast<std::size_t>(row);
    for (std::size_t set = 0; set < d.ResultSetCount(); ++set) {
        const std::vector<ResultColumnRow>& rows = d.ResultSet(set);
        if (at < rows.size()) {
            const ResultColumnRow& c = rows[at];
            switch (column) {
            case 0: return std::to_string(set + 1) + ":" + std::to_string(at);
            case ResultCell::Name: return c.name;
            case ResultCell::Type: return c.type;
            case ResultCell::Size: return c.size.text;
            default: return {};
            }
        }
        at -= rows.size();
    }
    const std::vector<std::string> remarks = DescriptionRemarks(d);
    return column == ResultCell::Name && at < remarks.size() ? remarks[at] : std::string();
}

}  // namespace tolvane
