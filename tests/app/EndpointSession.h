#pragma once

// The pieces the endpoint tests share: the main window driven as a user
// drives it, against the test SQL Server endpoint.

#include "app/qt/MainDialog.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QtTest>

#include <string>

namespace tolvane::test {

inline constexpr const char* kLogin = "app";
inline constexpr const char* kPassword = "s3cret;{x}";

inline QComboBox* Box(MainDialog& dialog, int id) { return dialog.Layout().ControlAs<QComboBox>(id); }
inline QLineEdit* Field(MainDialog& dialog, int id) { return dialog.Layout().ControlAs<QLineEdit>(id); }
inline QPushButton* Button(MainDialog& dialog, int id)
{
    return dialog.Layout().ControlAs<QPushButton>(id);
}

// Waits until the window's database call (if any) is over; false when
// it is still running after a generous time.
inline bool Settle(MainDialog& dialog)
{
    return QTest::qWaitFor([&] { return !dialog.Busy(); }, 60000);
}

// The window that holds the box.
inline MainDialog& WindowOf(QComboBox* box) { return *qobject_cast<MainDialog*>(box->window()); }

// Picks an item from a box's list as the user does, and waits for what
// that starts; false when the item is absent.
inline bool Pick(QComboBox* box, const QString& item)
{
    const int index = box->findText(item, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (index < 0)
        return false;
    box->setCurrentIndex(index);
    emit box->activated(index);
    return Settle(WindowOf(box));
}

inline QStringList Items(const QComboBox* box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

// Types the values into the fields and presses Connect To DB.
inline void Connect(MainDialog& dialog, const QString& database, const QString& login,
                    const QString& password)
{
    Box(dialog, MainDialog::kIdDatabase)->lineEdit()->setText(database);
    Field(dialog, MainDialog::kIdLogin)->setText(login);
    Field(dialog, MainDialog::kIdPassword)->setText(password);
    Button(dialog, MainDialog::kIdConnect)->click();
    Settle(dialog);
}

// The cells of a list view, row by row, columns separated by '|'.
inline QStringList Cells(MainDialog& dialog, int id)
{
    const QAbstractItemModel* model = dialog.Layout().ControlAs<QAbstractItemView>(id)->model();
    QStringList rows;
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < model->columnCount(); ++column)
            cells << model->index(row, column).data().toString();
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

}  // namespace tolvane::test
