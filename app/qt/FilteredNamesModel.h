#pragma once

#include "catalogue/SortedNameList.h"

#include <QAbstractListModel>

#include <vector>

namespace tolvane {

// The procedure box's items that a typed text found, for the popup under
// the box: a view of the name list through the filter's indices. Each row
// shows the item's whole text, also as its tooltip.
class FilteredNamesModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit FilteredNamesModel(const SortedNameList& names, QObject* parent = nullptr);

    void SetMatches(const std::vector<int>& matches);
    // The list item a row shows; -1 for none.
    int ItemAt(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    const SortedNameList& m_names;
    std::vector<int> m_matches;
};

}  // namespace tolvane
