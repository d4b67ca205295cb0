#include "app/qt/RowTableModel.h"

#include "app/qt/QtText.h"

namespace tolvane {

RowTableModel::RowTableModel(RowList& table, QObject* parent)
    : QAbstractTableModel(parent), m_table(table), m_nRows(table.GetItemCount())
{
    m_table.SetObserver([this](const RowList::Change& change) { OnTableChanged(change); });
}

void RowTableModel::InsertColumn(const QString& heading)
{
    const int column = static_cast<int>(m_headings.size());
    beginInsertColumns({}, column, column);
    m_headings.append(heading);
    endInsertColumns();
}

RowTableModel::~RowTableModel() { m_table.SetObserver({}); }

int RowTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_nRows;
}

int RowTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_headings.size());
}

int RowTableModel::TableRow(int row) const
{
    return m_nInsertedRow >= 0 && row >= m_nInsertedRow ? row + 1 : row;
}

QVariant RowTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_nRows)
        return {};
    const int row = TableRow(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return ToQString(m_table.GetItemText(row, index.column()));
    case Qt::UserRole:
        return QVariant::fromValue(static_cast<qlonglong>(m_table.GetItemData(row)));
    default:
        return {};
    }
}

QVariant RowTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_headings.size())
        return {};
    if (role == Qt::DisplayRole)
        return m_headings.at(section);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

void RowTableModel::OnTableChanged(const RowList::Change& change)
{
    switch (change.kind) {
    case RowList::Change::RowInserted:
        if (change.row >= 0 && change.row <= m_nRows && m_table.GetItemCount() == m_nRows + 1) {
            m_nInsertedRow = change.row;
            beginInsertRows({}, change.row, change.row);
            m_nInsertedRow = -1;
            ++m_nRows;
            endInsertRows();
            return;
        }
        break;  // out of step: start afresh
    case RowList::Change::CellChanged:
        if (change.row >= 0 && change.row < m_nRows) {
            const int first = change.column >= 0 ? change.column : 0;
            const int last = change.column >= 0 ? change.column : columnCount() - 1;
            emit dataChanged(index(change.row, first), index(change.row, last));
            return;
        }
        break;
    case RowList::Change::Reset:
        break;
    }
    beginResetModel();
    m_nRows = m_table.GetItemCount();
    endResetModel();
}

}  // namespace tolvane
