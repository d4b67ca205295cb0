// Finding a procedure in a long list: typing in the Stored Procedure box
// shows the procedures whose names contain the text, each in full, and a
// choice from them is a pick.
#include "AppTestSupport.h"
#include "EndpointSession.h"

#include "support/TestEndpoint.h"

#include <QAbstractItemView>
#include <QCompleter>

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

}  // namespace

class Finder : public QObject {
    Q_OBJECT
private slots:
    void typingShowsTheNamesThatContainTheText();
};

void Finder::typingShowsTheNamesThatContainTheText()
{
    TestEndpoint endpoint(FixturePath("sales.json"));
    RecordingPrompts prompts;
    MainDialog dialog;
    dialog.show();
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog, 60000));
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

TOLVANE_APP_TEST_GROUP(Finder)
#include "FinderTest.moc"
