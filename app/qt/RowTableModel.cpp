#include "app/qt/RowTableModel.h"

#include "app/qt/QtText.h"

namespace tolvane {

RowTableModel::RowTableModel(RowList& table, QObject* parent)
    : QAbstractTableModel(parent), m_table(table), m_nRows(table.GetItemCount())
{
    m_table.SetObserver([this] { OnTableChanged(); });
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

QVariant RowTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_nRows)
        return {};
    const int row = index.row();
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

void RowTableModel::OnTableChanged()
{
    beginResetModel();
    m_nRows = m_table.GetItemCount();
    endResetModel();
}

}  // namespace tolvane
