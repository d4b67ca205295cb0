// The window during a database call: it says what it does, holds the
// user's input (nothing is replayed afterwards), and Cancel, Escape and
// Exit stop the call.
#include "AppTestSupport.h"
#include "EndpointSession.h"

#include "support/TestEndpoint.h"

#include <QLabel>

#include <memory>

using namespace tolvane;
using namespace tolvane::test;

class Calls : public QObject {
    Q_OBJECT
private slots:
    void inputIsHeldAndCancelGivesTheWindowBack();
    void escapeDuringTheListingCancelsAndEnds();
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
    QTest::qWait(50);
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

TOLVANE_APP_TEST_GROUP(Calls)
#include "CallsTest.moc"
