#pragma once

#include "description/RowList.h"

#include <QAbstractTableModel>
#include <QStringList>

namespace tolvane {

// A list view's model over one of the core's lists: the view shows the
// rows the generator reads (a view of the procedure's description).
class RowTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit RowTableModel(RowList& table, QObject* parent = nullptr);
    ~RowTableModel() override;

    // A column shows the table's column of the same number.
    void InsertColumn(const QString& heading);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    void OnTableChanged();

    RowList& m_table;
    QStringList m_headings;
    // The rows announced to the views so far; the table itself is told
    // of a change only after it happened.
    int m_nRows = 0;
};

}  // namespace tolvane
