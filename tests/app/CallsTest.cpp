// The window during a database call: it says what it does, holds the
// user's input (nothing is replayed afterwards), and Cancel, Escape and
// Exit stop the call.
#include "AppTestSupport.h"
#include "EndpointSession.h"

#include "support/TestEndpoint.h"

#include <QLabel>
#include <QTableView>

#include <memory>

using namespace tolvane;
using namespace tolvane::test;

class Calls : public QObject {
    Q_OBJECT
private slots:
    void inputIsHeldAndCancelGivesTheWindowBack();
    void escapeDuringTheListingCancelsAndEnds();
    void theStatusLineAndListsOfAnotherProcedure();
    void aSlowServerLeavesNoTypedKeysBehind();
};

void Calls::inputIsHeldAndCancelGivesTheWindowBack()
{
    EndpointOptions silent;
    silent.neverAnswer = true;
    TestEndpoint endpoint(FixturePath("sales.json"), silent);
    RecordingPrompts prompts;
    auto dialog = std::make_unique<MainDialog>();
    dialog->show();
    Box(*dialog, MainDialog::kIdDatabase)->lineEdit()->setText("Sales");
    QLineEdit* login = Field(*dialog, MainDialog::kIdLogin);
    login->setText(kLogin);
    Button(*dialog, MainDialog::kIdConnect)->click();
    QVERIFY(dialog->Busy());
    QCOMPARE(dialog->StatusLabel()->text(), QStringLiteral("Connecting to Sales \u2026"));
    QVERIFY(dialog->CancelButton()->isEnabled());
    // What the user types meanwhile goes nowhere, now or later.
    login->setFocus();
    QTest::keyClicks(login, "XYZ");
    QTest::mouseClick(Button(*dialog, MainDialog::kIdConnect), Qt::LeftButton);
    QCOMPARE(login->text(), QStringLiteral("app"));
    QVERIFY(login->isEnabled());

    QTest::mouseClick(dialog->CancelButton(), Qt::LeftButton);
    QVERIFY(Settle(*dialog));
    QVERIFY(!dialog->CancelButton()->isEnabled());
    QCOMPARE(dialog->StatusLabel()->text(),
             QStringLiteral("Not connected: the connection to Sales was cancelled."));
    // Anything kept back for after the call would arrive with the events now waiting.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCOMPARE(login->text(), QStringLiteral("app"));
    // Typing works again.
    QTest::keyClicks(login, "2");
    QCOMPARE(login->text(), QStringLiteral("app2"));
    QVERIFY(prompts.messages.empty());
}

void Calls::escapeDuringTheListingCancelsAndEnds()
{
    // Every command waits two minutes; the login does not.
    EndpointOptions slow;
    slow.latencyMs = 120000;
    TestEndpoint endpoint(FixturePath("sales.json"), slow);
    RecordingPrompts prompts;
    MainDialog dialog;
    dialog.show();
    Box(dialog, MainDialog::kIdDatabase)->lineEdit()->setText("Sales");
    Field(dialog, MainDialog::kIdLogin)->setText(kLogin);
    Field(dialog, MainDialog::kIdPassword)->setText(kPassword);
    Button(dialog, MainDialog::kIdConnect)->click();
    QTRY_COMPARE_WITH_TIMEOUT(dialog.StatusLabel()->text(), QStringLiteral("Reading procedures \u2026"),
                              60000);
    QTest::keyClick(Field(dialog, MainDialog::kIdPassword), Qt::Key_Escape);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(!dialog.Busy());
    QVERIFY(prompts.messages.empty());
}

void Calls::theStatusLineAndListsOfAnotherProcedure()
{
    TestEndpoint endpoint(FixturePath("sales.json"));
    RecordingPrompts prompts;
    MainDialog dialog;
    dialog.show();
    QCOMPARE(dialog.StatusLabel()->text(), QStringLiteral("Not connected."));
    Connect(dialog, "Sales", kLogin, kPassword);
    const QString connected = QStringLiteral("Connected to Sales, database Sales: 10 procedures.");
    QCOMPARE(dialog.StatusLabel()->text(), connected);
    QComboBox* procedures = Box(dialog, MainDialog::kIdProcedure);
    QVERIFY(Pick(procedures, "GetCustomer"));
    QCOMPARE(dialog.StatusLabel()->text(), connected + " \u2014 GetCustomer: no result set");

    auto* parameters = dialog.Layout().ControlAs<QTableView>(MainDialog::kIdParameterList);
    const QColor normal = parameters->palette().color(QPalette::Active, QPalette::Text);
    // Another name typed: the lists are greyed and the status line names theirs.
    procedures->lineEdit()->setText("ListOrders");
    QVERIFY(parameters->palette().color(QPalette::Active, QPalette::Text) != normal);
    QCOMPARE(dialog.StatusLabel()->text(),
             connected + " \u2014 the lists show GetCustomer, not the procedure named in the box");
    procedures->lineEdit()->setText("GetCustomer");
    QCOMPARE(parameters->palette().color(QPalette::Active, QPalette::Text), normal);

    // A closed connection: picking says why the lists are empty.
    Connect(dialog, "Nowhere", kLogin, kPassword);
    QCOMPARE(prompts.messages.size(), std::size_t(1));
    QVERIFY(Pick(procedures, "ListOrders"));
    const QString status = dialog.StatusLabel()->text();
    QVERIFY2(status.startsWith("Not connected: the connection to Nowhere failed. \u2014 ListOrders: "
                               "description failed: "),
             qPrintable(status));
}

void Calls::aSlowServerLeavesNoTypedKeysBehind()
{
    // Every answer, the login's too, a second late.
    EndpointOptions slow;
    slow.delayMs = 1000;
    TestEndpoint endpoint(FixturePath("sales.json"), slow);
    RecordingPrompts prompts;
    MainDialog dialog;
    dialog.show();
    QLineEdit* login = Field(dialog, MainDialog::kIdLogin);
    Box(dialog, MainDialog::kIdDatabase)->lineEdit()->setText("Sales");
    login->setText(kLogin);
    Field(dialog, MainDialog::kIdPassword)->setText(kPassword);
    Button(dialog, MainDialog::kIdConnect)->click();
    login->setFocus();
    QTest::keyClicks(login, "XYZ");
    QVERIFY(Settle(dialog));
    QVERIFY(prompts.messages.empty());
    QCOMPARE(Box(dialog, MainDialog::kIdProcedure)->count(), 10);
    QCOMPARE(dialog.StatusLabel()->text(),
             QStringLiteral("Connected to Sales, database Sales: 10 procedures."));
    QCOMPARE(login->text(), QStringLiteral("app"));
    QCOMPARE(dialog.Settings().connection.m_strUserId, std::string("app"));
}

TOLVANE_APP_TEST_GROUP(Calls)
#include "CallsTest.moc"
