#pragma once

#include "catalogue/SortedNameList.h"

#include <QAbstractListModel>

namespace tolvane {

// A combo box's model over one of the core's sorted name lists; the
// box's edit text is its own and not part of the list.
class NameListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit NameListModel(SortedNameList& names, QObject* parent = nullptr);
    ~NameListModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    void OnListChanged(const SortedNameList::Change& change);

    SortedNameList& m_names;
    int m_nItems = 0;  // the items announced to the views so far
    // While views hear of an insertion the list already holds the new
    // item here; they still see the old items.
    int m_nInsertedItem = -1;
};

}  // namespace tolvane
