// Lists a user can read: columns sized to what they hold, a window that
// grows with the lists taking the room, its size and the user's column
// widths kept for the next run, and the rows copied as text.
#include "AppTestSupport.h"
#include "EndpointSession.h"

#include "support/TestEndpoint.h"

#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QTableView>
#include <QTimer>

#include <memory>

using namespace tolvane;
using namespace tolvane::test;

namespace {

QTableView* List(MainDialog& dialog, int id) { return dialog.Layout().ControlAs<QTableView>(id); }

int NeededWidth(QTableView* list, int column)
{
    return std::max(static_cast<QAbstractItemView*>(list)->sizeHintForColumn(column),
                    list->horizontalHeader()->sectionSizeHint(column));
}

// Opens the list's context menu, records its items and chooses the first.
QStringList ChooseFromContextMenu(QTableView* list)
{
    QStringList items;
    QTimer::singleShot(0, list, [&items] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (const QAction* action : menu->actions())
            items << action->text();
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    emit list->customContextMenuRequested(QPoint(5, 5));
    return items;
}

}  // namespace

class Lists : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void columnsFitWhatTheyHold();
    void theListsTakeWhatTheWindowGains();
    void rowsAreCopiedWithTheirHeadings();
    void sizeAndChosenWidthsAreKeptForTheNextRun();

private:
    std::unique_ptr<TestEndpoint> m_endpoint;
};

void Lists::initTestCase()
{
    m_endpoint = std::make_unique<TestEndpoint>(FixturePath("sales.json"));
}

void Lists::cleanupTestCase() { m_endpoint.reset(); }

void Lists::columnsFitWhatTheyHold()
{
    WriteProfile({});
    RecordingPrompts prompts;
    MainDialog dialog;
    dialog.show();
    Connect(dialog, "Sales", kLogin, kPassword);
    QVERIFY(Pick(Box(dialog, MainDialog::kIdProcedure), "ListOrders"));
    // Each column at least as wide as its widest cell or heading.
    auto narrowest = [&] {
        QString cut;
        for (int id : {MainDialog::kIdParameterList, MainDialog::kIdResultList}) {
            QTableView* list = List(dialog, id);
            for (int column = 0; column < list->model()->columnCount(); ++column)
                if (list->columnWidth(column) < NeededWidth(list, column))
                    cut = QStringLiteral("list %1, column %2: %3 < %4")
                              .arg(id)
                              .arg(column)
                              .arg(list->columnWidth(column))
                              .arg(NeededWidth(list, column));
        }
        return cut;
    };
    QTRY_COMPARE_WITH_TIMEOUT(narrowest(), QString(), 60000);
}

void Lists::theListsTakeWhatTheWindowGains()
{
    WriteProfile({});
    MainDialog dialog;
    dialog.show();
    const QSize base = dialog.size();
    QCOMPARE(dialog.minimumSize(), base);
    QTableView* parameters = List(dialog, MainDialog::kIdParameterList);
    QTableView* results = List(dialog, MainDialog::kIdResultList);
    const QRect p = parameters->geometry();
    const QRect r = results->geometry();
    const QRect status = dialog.StatusLabel()->geometry();
    const QRect cancel = dialog.CancelButton()->geometry();
    const QRect exit = dialog.Layout().Control(MainDialog::kIdExit)->geometry();

    dialog.resize(base + QSize(200, 150));
    QCOMPARE(parameters->geometry(), p.adjusted(0, 0, 100, 150));
    QCOMPARE(results->geometry(), r.adjusted(100, 0, 200, 150));
    QCOMPARE(dialog.StatusLabel()->geometry(), status.adjusted(0, 150, 200, 150));
    QCOMPARE(dialog.CancelButton()->geometry(), cancel.translated(200, 150));
    QCOMPARE(dialog.Layout().Control(MainDialog::kIdExit)->geometry(), exit);

    dialog.resize(base - QSize(50, 50));  // never smaller than laid out
    QCOMPARE(dialog.size(), base);
    QCOMPARE(parameters->geometry(), p);
}

void Lists::rowsAreCopiedWithTheirHeadings()
{
    RecordingPrompts prompts;
    MainDialog dialog;
    dialog.show();
    Connect(dialog, "Sales", kLogin, kPassword);
    QVERIFY(Pick(Box(dialog, MainDialog::kIdProcedure), "GetCustomer"));
    QTableView* parameters = List(dialog, MainDialog::kIdParameterList);
    const QString all = "No\tName\tDirection\tType\tSize\n"
                        "0\t@RETURN_VALUE\tRETURN_VALUE\tint\t4\n"
                        "1\t@CustomerId\tINPUT\tint\t4\n"
                        "2\t@Name\tOUTPUT\tnvarchar\t50\n"
                        "3\t@Balance\tOUTPUT\tmoney\t21\n";

    // Ctrl+C: the selected rows, in list order; with none, all.
    parameters->setFocus();
    parameters->selectionModel()->select(parameters->model()->index(3, 0),
                                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
    parameters->selectionModel()->select(parameters->model()->index(1, 0),
                                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QApplication::clipboard()->clear();
    QTest::keyClick(parameters, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("No\tName\tDirection\tType\tSize\n"
                                                               "1\t@CustomerId\tINPUT\tint\t4\n"
                                                               "3\t@Balance\tOUTPUT\tmoney\t21\n"));
    parameters->clearSelection();
    QTest::keyClick(parameters, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), all);

    // The list's own menu: Copy, not the window's menu.
    QApplication::clipboard()->clear();
    QCOMPARE(ChooseFromContextMenu(parameters), QStringList{"&Copy"});
    QCOMPARE(QApplication::clipboard()->text(), all);
    QCOMPARE(ChooseFromContextMenu(List(dialog, MainDialog::kIdResultList)), QStringList{"&Copy"});
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("No\tName\tType\tSize\n"));
}

void Lists::sizeAndChosenWidthsAreKeptForTheNextRun()
{
    WriteProfile({{"UserId", kLogin}, {"CallByName", "0"}});
    RecordingPrompts prompts;
    QSize chosen;
    {
        MainDialog dialog;
        dialog.show();
        chosen = dialog.size() + QSize(120, 80);
        dialog.resize(chosen);
        // The user drags the Name column of the parameter list.
        List(dialog, MainDialog::kIdParameterList)->horizontalHeader()->resizeSection(1, 211);
    }
    QCOMPARE(SavedValue("WindowWidth"), std::optional<std::string>(std::to_string(chosen.width())));
    QCOMPARE(SavedValue("WindowHeight"), std::optional<std::string>(std::to_string(chosen.height())));
    QCOMPARE(SavedValue("ParameterColumns"), std::optional<std::string>("0,211,0,0,0"));
    QCOMPARE(SavedValue("ResultColumns"), std::optional<std::string>("0,0,0,0"));
    // The settings' keys as they were.
    QCOMPARE(SavedValue("UserId"), std::optional<std::string>(kLogin));
    QCOMPARE(SavedValue("CallByName"), std::optional<std::string>("0"));

    MainDialog dialog;
    dialog.show();
    QCOMPARE(dialog.size(), chosen);
    QTableView* parameters = List(dialog, MainDialog::kIdParameterList);
    QCOMPARE(parameters->columnWidth(1), 211);
    // Filled: the chosen width stays, the others fit their contents.
    Connect(dialog, "Sales", kLogin, kPassword);
    QVERIFY(Pick(Box(dialog, MainDialog::kIdProcedure), "ListOrders"));
    QTRY_VERIFY_WITH_TIMEOUT(parameters->columnWidth(2) >= NeededWidth(parameters, 2), 60000);
    QCOMPARE(parameters->columnWidth(1), 211);
}

TOLVANE_APP_TEST_GROUP(Lists)
#include "ListsTest.moc"
