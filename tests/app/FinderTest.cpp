// Finding a procedure in a long list: typing in the Stored Procedure box
// shows the procedures whose names contain the text, each in full, and a
// choice from them is a pick.
#include "AppTestSupport.h"
#include "EndpointSession.h"

#include "support/TestEndpoint.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QLabel>

#include <algorithm>
#include <memory>

using namespace tolvane;
using namespace tolvane::test;

namespace {

QStringList Rows(const QAbstractItemModel& model)
{
    QStringList rows;
    for (int row = 0; row < model.rowCount(); ++row)
        rows << model.index(row, 0).data().toString();
    return rows;
}

// The finder's popup needs the window active.
bool ShownActive(MainDialog& dialog)
{
    dialog.show();
    dialog.activateWindow();
    return QTest::qWaitForWindowActive(&dialog, 60000);
}

}  // namespace

class Finder : public QObject {
    Q_OBJECT
private slots:
    void typingShowsTheNamesThatContainTheText();
    void enterConnectsFromTheLoginAndPicksInTheProcedureBox();
};

void Finder::typingShowsTheNamesThatContainTheText()
{
    TestEndpoint endpoint(FixturePath("sales.json"));
    RecordingPrompts prompts;
    MainDialog dialog;
    QVERIFY(ShownActive(dialog));
    Connect(dialog, "Sales", kLogin, kPassword);
    QComboBox* box = Box(dialog, MainDialog::kIdProcedure);
    endpoint.ClearBatches();

    box->setFocus();
    QTest::keyClicks(box->lineEdit(), "ORDER");
    QAbstractItemView* popup = dialog.ProcedureFinder()->popup();
    QVERIFY(popup->isVisible());
    const QStringList found{"AddOrder", "Archive]Orders", "Customer's Orders", "ListOrders", "Order Totals",
                            "reporting.Order Totals"};
    QCOMPARE(Rows(*popup->model()), found);
    QCOMPARE(popup->model()->index(5, 0).data(Qt::ToolTipRole).toString(), found[5]);
    QVERIFY(popup->width() >= popup->fontMetrics().horizontalAdvance(found[5]));
    QCOMPARE(box->lineEdit()->text(), QStringLiteral("ORDER"));
    // Typing is not picking: nothing is described yet.
    QVERIFY(endpoint.Batches().empty());

    QTest::keyClicks(box->lineEdit(), "s");
    QCOMPARE(Rows(*popup->model()), (QStringList{"Archive]Orders", "Customer's Orders", "ListOrders"}));
    QTest::keyClick(box->lineEdit(), Qt::Key_Backspace);
    QCOMPARE(Rows(*popup->model()), found);

    // The first found is ready for Enter; down to the third and Enter:
    // picked as from the drop-down.
    QCOMPARE(popup->currentIndex().row(), 0);
    QTest::keyClick(popup, Qt::Key_Down);
    QTest::keyClick(popup, Qt::Key_Down);
    QTest::keyClick(popup, Qt::Key_Return);
    QVERIFY(Settle(dialog));
    QVERIFY(!popup->isVisible());
    QCOMPARE(box->currentText(), QStringLiteral("Customer's Orders"));
    const std::vector<std::string> batches = endpoint.Batches();
    QVERIFY(std::find(batches.begin(), batches.end(),
                      "sp_sproc_columns N'Customer''s Orders', N'dbo', @fUsePattern = 0") !=
            batches.end());
    QVERIFY(!Cells(dialog, MainDialog::kIdParameterList).isEmpty());

    // Typed and Enter: the first found is picked; the window stays.
    box->lineEdit()->selectAll();
    QTest::keyClicks(box->lineEdit(), "regions");
    QVERIFY(popup->isVisible());
    QTest::keyClick(popup, Qt::Key_Return);
    QVERIFY(Settle(dialog));
    QVERIFY(dialog.isVisible());
    QCOMPARE(box->currentText(), QStringLiteral("ListRegions"));

    // A text that finds nothing shows no popup.
    box->lineEdit()->selectAll();
    QTest::keyClicks(box->lineEdit(), "zzz");
    QVERIFY(!popup->isVisible());
    QVERIFY(prompts.messages.empty());

    // The box's own drop-down cuts no name either.
    QCOMPARE(box->view()->textElideMode(), Qt::ElideNone);
    QVERIFY(box->view()->minimumWidth() >=
            box->view()->fontMetrics().horizontalAdvance(found[5]));
}

// Enter never ends the window: in Login ID or Password it connects, in
// the Stored Procedure box it picks the first name found, or does nothing.
void Finder::enterConnectsFromTheLoginAndPicksInTheProcedureBox()
{
    TestEndpoint endpoint(FixturePath("sales.json"));
    RecordingPrompts prompts;
    MainDialog dialog;
    QVERIFY(ShownActive(dialog));
    Box(dialog, MainDialog::kIdDatabase)->lineEdit()->setText("Sales");
    Field(dialog, MainDialog::kIdLogin)->setText(kLogin);
    for (int id : {MainDialog::kIdLogin, MainDialog::kIdPassword}) {
        Field(dialog, MainDialog::kIdPassword)->setText(id == MainDialog::kIdLogin ? "wrong" : kPassword);
        Field(dialog, id)->setFocus();
        QTest::keyClick(Field(dialog, id), Qt::Key_Return);
        QVERIFY(Settle(dialog));
        QVERIFY(dialog.isVisible());
    }
    // The first with a wrong password, then connected.
    QCOMPARE(prompts.messages.size(), std::size_t(1));
    QCOMPARE(dialog.StatusLabel()->text(),
             QStringLiteral("Connected to Sales, database Sales: 10 procedures."));

    QComboBox* box = Box(dialog, MainDialog::kIdProcedure);
    QAbstractItemView* popup = dialog.ProcedureFinder()->popup();
    box->setFocus();
    struct Case {
        const char* typed;
        const char* picked;  // the box's text afterwards
    };
    const Case cases[] = {
        {"zzz", "zzz"},                          // finds nothing: nothing happens
        {"listord", "ListOrders"},               // the first found
        {"ListOrders", "ListOrders"},            // a second Enter: still nothing else
        {"order totals", "Order Totals"},        // a whole name in another case
    };
    for (const Case& c : cases) {
        endpoint.ClearBatches();
        box->lineEdit()->setText(c.typed);
        popup->hide();  // Enter on the box itself, not on the finder's list
        QTest::keyClick(box->lineEdit(), Qt::Key_Return);
        QVERIFY(Settle(dialog));
        QVERIFY2(dialog.isVisible(), c.typed);
        QCOMPARE(box->currentText(), QString::fromUtf8(c.picked));
        const bool described = !endpoint.Batches().empty();
        QCOMPARE(described, std::string(c.typed) == "listord" || std::string(c.typed) == "order totals");
    }
    QCOMPARE(prompts.messages.size(), std::size_t(1));
}

TOLVANE_APP_TEST_GROUP(Finder)
#include "FinderTest.moc"
