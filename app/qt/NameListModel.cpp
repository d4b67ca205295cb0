#include "app/qt/NameListModel.h"

#include "app/qt/QtText.h"

namespace tolvane {

NameListModel::NameListModel(SortedNameList& names, QObject* parent)
    : QAbstractListModel(parent), m_names(names), m_nItems(names.GetCount())
{
    m_names.SetObserver([this](const SortedNameList::Change& change) { OnListChanged(change); });
}

NameListModel::~NameListModel() { m_names.SetObserver({}); }

int NameListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_nItems;
}

QVariant NameListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_nItems)
        return {};
    int item = index.row();
    if (m_nInsertedItem >= 0 && item >= m_nInsertedItem)
        ++item;
    // The tooltip shows a name too long for the drop-down.
    if (role == Qt::DisplayRole || role == Qt::EditRole || role == Qt::ToolTipRole)
        return ToQString(m_names.GetText(item));
    return {};
}

void NameListModel::OnListChanged(const SortedNameList::Change& change)
{
    const int count = m_names.GetCount();
    if (change.kind == SortedNameList::Change::ItemInserted && change.index >= 0 &&
        change.index <= m_nItems && count == m_nItems + 1) {
        m_nInsertedItem = change.index;
        beginInsertRows({}, change.index, change.index);
        m_nInsertedItem = -1;
        ++m_nItems;
        endInsertRows();
        return;
    }
    if (count == 0) {
        // Emptied: a combo box then clears its edit field too.
        beginResetModel();
        m_nItems = 0;
        endResetModel();
        return;
    }
    // Filled at once (after being emptied, as the catalogue reader does):
    // told as an insertion, since a combo box would select its first item
    // after a reset, and adding items must neither select one nor touch
    // the edit field. Items already there are told as removed first.
    if (m_nItems > 0) {
        beginRemoveRows({}, 0, m_nItems - 1);
        m_nItems = 0;
        endRemoveRows();
    }
    beginInsertRows({}, 0, count - 1);
    m_nItems = count;
    endInsertRows();
}

}  // namespace tolvane
