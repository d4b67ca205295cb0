// The window's views show the core's lists as they change: the models
// keep Qt's model contract while the catalogue readers write the lists.
#include "AppTestSupport.h"

#include "app/qt/DialogLayout.h"
#include "app/qt/DropDownComboBox.h"
#include "app/qt/NameListModel.h"
#include "app/qt/RowTableModel.h"
#include "description/DescriptionLists.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QtTest>

using namespace tolvane;

class ListModels : public QObject {
    Q_OBJECT
private slots:
    void tableViewFollowsItsList();
    void comboBoxFollowsSortedNames_data();
    void comboBoxFollowsSortedNames();
    void fillingTheBoxSelectsNothing();
    void typedTextIsNoPick();
};

void ListModels::tableViewFollowsItsList()
{
    ProcedureDescription description;
    ParameterList table(description);
    RowTableModel model(table);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    for (const char* heading : {"No", "Name", "Direction", "Type", "Size"})
        model.InsertColumn(QString::fromLatin1(heading));
    QTableView view;
    view.setModel(&model);

    // A new description: the views hear of it once.
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    for (const char* name : {"@OrderId", "@Total"})
        description.parameters.push_back({name, Direction::Input, "nvarchar", ListedSize::OfText(""), odbc::kWVarChar});
    table.Changed();
    QCOMPARE(reset.count(), 1);
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.columnCount(), 5);
    QCOMPARE(model.headerData(3, Qt::Horizontal).toString(), QStringLiteral("Type"));
    QCOMPARE(model.index(1, 0).data().toString(), QStringLiteral("1"));
    QCOMPARE(model.index(1, 1).data().toString(), QStringLiteral("@Total"));
    QCOMPARE(model.index(0, 2).data().toString(), QStringLiteral("INPUT"));
    QCOMPARE(model.index(0, 4).data().toString(), QString());
    QCOMPARE(model.index(0, 0).data(Qt::UserRole).toLongLong(), -9LL);

    description.parameters[0].size = ListedSize::Of(4);
    table.Changed();
    QCOMPARE(model.index(0, 4).data().toString(), QStringLiteral("4"));

    description.parameters.clear();
    table.Changed();
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(view.model()->rowCount(), 0);
}

void ListModels::comboBoxFollowsSortedNames_data()
{
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("arrival order is not the shown order")
        << QStringList{"usp_Ship", "Order Totals", "add_Customer", "Zeta", "beta"}
        << QStringList{"add_Customer", "beta", "Order Totals", "usp_Ship", "Zeta"};
    QTest::newRow("equal names under two owners both stay")
        << QStringList{"usp_Report", "usp_Audit", "usp_Report"}
        << QStringList{"usp_Audit", "usp_Report", "usp_Report"};
    QTest::newRow("case does not decide the order")
        << QStringList{"b", "A", "a", "B"} << QStringList{"A", "a", "b", "B"};
}

void ListModels::comboBoxFollowsSortedNames()
{
    QFETCH(QStringList, added);
    QFETCH(QStringList, shown);
    SortedNameList names;
    NameListModel model(names);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QComboBox box;
    box.setEditable(true);
    box.setModel(&model);
    auto itemsOf = [&box] {
        QStringList items;
        for (int i = 0; i < box.count(); ++i)
            items << box.itemText(i);
        return items;
    };
    for (const QString& name : added)
        names.AddString(name.toStdString());
    QCOMPARE(itemsOf(), shown);

    // The same names added at once, as the catalogue reader does.
    names.ResetContent();
    std::vector<std::string> all;
    for (const QString& name : added)
        all.push_back(name.toStdString());
    names.AddStrings(all);
    QCOMPARE(itemsOf(), shown);

    names.ResetContent();
    QCOMPARE(box.count(), 0);
}

void ListModels::fillingTheBoxSelectsNothing()
{
    // A box of the main window: a filled box has no current
    // item until one is picked or selected by prefix, and the typed text
    // stays when items arrive; emptying the list empties the field.
    SortedNameList names;
    NameListModel model(names);
    QDialog dialog;
    DialogLayout layout(dialog, resources::MainDialogTemplate());
    QComboBox& box = *layout.ControlAs<QComboBox>(1000);
    box.setModel(&model);
    QSignalSpy activated(&box, &QComboBox::activated);

    box.lineEdit()->setText(QStringLiteral("typed"));
    names.AddString("Sales");
    names.AddString("Empty");
    QCOMPARE(box.currentIndex(), -1);
    QCOMPARE(box.currentText(), QStringLiteral("typed"));
    // The catalogue fills a box at once, after emptying it.
    names.ResetContent();
    box.lineEdit()->setText(QStringLiteral("typed"));
    names.AddStrings({"Sales", "Empty"});
    QCOMPARE(box.count(), 2);
    QCOMPARE(box.currentIndex(), -1);
    QCOMPARE(box.currentText(), QStringLiteral("typed"));
    QCOMPARE(activated.count(), 0);

    box.setCurrentIndex(names.FindStringPrefix("sa"));
    QCOMPARE(box.currentText(), QStringLiteral("Sales"));
    names.AddString("Archive");  // before the current item
    QCOMPARE(box.currentText(), QStringLiteral("Sales"));
    QCOMPARE(box.itemText(box.currentIndex()), QStringLiteral("Sales"));

    names.ResetContent();
    QCOMPARE(box.currentText(), QString());
    QCOMPARE(activated.count(), 0);
}

void ListModels::typedTextIsNoPick()
{
    // Typing a name that is in the list and leaving the field is typing;
    // only a choice from the list is a change of selection.
    SortedNameList names;
    NameListModel model(names);
    QDialog dialog;
    DialogLayout layout(dialog, resources::MainDialogTemplate());
    auto& box = *layout.ControlAs<DropDownComboBox>(1000);
    box.setModel(&model);
    names.AddString("Sales");
    names.AddString("Empty");
    QSignalSpy activated(&box, &QComboBox::activated);
    QSignalSpy picked(&box, &DropDownComboBox::selectionChanged);

    box.lineEdit()->setText(QStringLiteral("Sales"));
    emit box.lineEdit()->editingFinished();
    QCOMPARE(activated.count(), 1);  // Qt matched the text to an item
    QCOMPARE(picked.count(), 0);

    QTest::keyClick(&box, Qt::Key_Up);
    QCOMPARE(picked.count(), 1);
    QCOMPARE(picked.at(0).at(0).toInt(), 0);
    QCOMPARE(box.currentText(), QStringLiteral("Empty"));
}

TOLVANE_APP_TEST_GROUP(ListModels)
#include "ListModelsTest.moc"
