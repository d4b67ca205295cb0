#include "app/qt/FilteredNamesModel.h"

#include "app/qt/QtText.h"

namespace tolvane {

FilteredNamesModel::FilteredNamesModel(const SortedNameList& names, QObject* parent)
    : QAbstractListModel(parent), m_names(names)
{
}

void FilteredNamesModel::SetMatches(const std::vector<int>& matches)
{
    beginResetModel();
    m_matches = matches;
    endResetModel();
}

int FilteredNamesModel::ItemAt(int row) const
{
    if (row < 0 || row >= static_cast<int>(m_matches.size()))
        return -1;
    return m_matches[static_cast<std::size_t>(row)];
}

int FilteredNamesModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_matches.size());
}

QVariant FilteredNamesModel::data(const QModelIndex& index, int role) const
{
    const int item = ItemAt(index.row());
    if (item < 0 || item >= m_names.GetCount())
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole || role == Qt::ToolTipRole)
        return ToQString(m_names.GetText(item));
    return {};
}

}  // namespace tolvane
