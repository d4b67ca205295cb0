// The road a user takes, against the test SQL Server endpoint through a
// data source of the test's own: start, connect, pick, create, and the
// files equal to what tolvane-gen writes for the same choices.
#include "AppTestSupport.h"
#include "EndpointSession.h"

#include "app/qt/WrapperClassDialog.h"
#include "support/RunProcess.h"
#include "support/TempDir.h"
#include "support/TestEndpoint.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QRadioButton>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>

using namespace tolvane;
using namespace tolvane::test;

namespace {

bool Sent(const std::vector<std::string>& batches, const std::string& text)
{
    return std::find(batches.begin(), batches.end(), text) != batches.end();
}

// Notches of the mouse wheel (up when positive) over the middle of the
// box, as its edit field passes them on to it.
void TurnWheel(QComboBox* box, int notches)
{
    const QPointF middle = box->rect().center();
    const QPoint notch(0, notches > 0 ? 120 : -120);
    for (int i = 0; i < std::abs(notches); ++i) {
        QWheelEvent wheel(middle, box->mapToGlobal(middle), QPoint(), notch, Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(box, &wheel);
    }
}

}  // namespace

class Road : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void startConnectPickCreate();
    void changeOfDatabaseEmptiesTheProcedureSide();
    void theWheelChangesOnlyTheFocusedBox();
    void failedConnectShowsTheMaskAndTheDriversReason_data();
    void failedConnectShowsTheMaskAndTheDriversReason();

private:
    std::unique_ptr<TestEndpoint> m_endpoint;
};

void Road::initTestCase()
{
    m_endpoint = std::make_unique<TestEndpoint>(FixturePath("sales.json"));
}

void Road::cleanupTestCase() { m_endpoint.reset(); }

void Road::startConnectPickCreate()
{
    TempDir out;
    QDir().mkpath(QDir::homePath() + "/Desktop");
    const QString documents = QDir::homePath() + "/Documents";
    QDir().mkpath(documents);
    WriteProfile({{"SelectedDB", "sa"}, {"UserId", kLogin}, {"CallByName", "1"}});
    RecordingPrompts prompts;
    prompts.folderAnswer = out.path().string();
    std::string windowHeader;
    std::string windowSource;
    {
        MainDialog dialog;
        dialog.show();

        // Start: the data sources, sorted; the saved one picked by prefix; the saved login.
        QCOMPARE(Items(Box(dialog, MainDialog::kIdDatabase)), (QStringList{"Empty", "Sales"}));
        QCOMPARE(Box(dialog, MainDialog::kIdDatabase)->currentText(), QStringLiteral("Sales"));
        QCOMPARE(Field(dialog, MainDialog::kIdLogin)->text(), QStringLiteral("app"));
        QCOMPARE(Field(dialog, MainDialog::kIdPassword)->text(), QString());

        // Connect, from the keyboard: Enter on the focused button presses it.
        Field(dialog, MainDialog::kIdPassword)->setText(kPassword);
        QPushButton* connectButton = Button(dialog, MainDialog::kIdConnect);
        connectButton->setFocus();
        QTest::keyClick(connectButton, Qt::Key_Return);
        QVERIFY(Settle(dialog));
        QVERIFY(dialog.isVisible());
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        QVERIFY(prompts.messages.empty());
        QComboBox* procedures = Box(dialog, MainDialog::kIdProcedure);
        QVERIFY(procedures->isEnabled());
        QCOMPARE(Items(procedures),
                 (QStringList{"AddOrder", "Archive]Orders", "Customer's Orders", "GetCustomer",
                              "ListOrders", "ListRegions", "MonthlyReport", "Order Totals",
                              "ProductSearch", "reporting.Order Totals"}));
        QCOMPARE(procedures->currentIndex(), -1);
        QVERIFY(Sent(m_endpoint->Batches(), "sp_stored_procedures"));

        // Pick: both lists show the description.
        QVERIFY(Pick(procedures, "GetCustomer"));
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        QVERIFY(Sent(m_endpoint->Batches(), "sp_sproc_columns N'GetCustomer', N'dbo', @fUsePattern = 0"));
        QCOMPARE(Cells(dialog, MainDialog::kIdParameterList),
                 (QStringList{"0|@RETURN_VALUE|RETURN_VALUE|int|4",
                              "1|@CustomerId|INPUT|int|4",
                              "2|@Name|OUTPUT|nvarchar|50",
                              "3|@Balance|OUTPUT|money|21"}));
        QCOMPARE(Cells(dialog, MainDialog::kIdResultList), QStringList());
        QVERIFY(Pick(procedures, "ListOrders"));
        QCOMPARE(Cells(dialog, MainDialog::kIdParameterList).size(), 3);
        const QStringList columns = Cells(dialog, MainDialog::kIdResultList);
        QCOMPARE(columns.size(), 7);
        QCOMPARE(columns.first(), QStringLiteral("0|OrderId|BigInt|8"));
        QCOMPARE(columns.last(), QStringLiteral("6|Shipped|Boolean|2"));
        // The views show what the generator will read.
        QCOMPARE(dialog.ResultRows().GetItemText(2, 1), std::string("Status"));
        QCOMPARE(dialog.ParameterRows().GetItemData(1), -5L);

        // Create: the dialog's names, a folder, the call style, Create Class.
        QStringList names;
        auto ran = WhenModal<WrapperClassDialog>([&](WrapperClassDialog& wrapper) {
            for (int id : {WrapperClassDialog::kIdDestination, WrapperClassDialog::kIdClassName,
                           WrapperClassDialog::kIdHeaderFile, WrapperClassDialog::kIdSourceFile})
                names << wrapper.Layout().ControlAs<QLineEdit>(id)->text();
            // The login the files will hold: the one that connected.
            names << wrapper.Layout().ControlAs<QLabel>(WrapperClassDialog::kIdLoginNote)->text();
            wrapper.Layout().ControlAs<QPushButton>(WrapperClassDialog::kIdChangePath)->click();
            names << wrapper.Layout().ControlAs<QLineEdit>(WrapperClassDialog::kIdDestination)->text();
            wrapper.Layout().ControlAs<QRadioButton>(WrapperClassDialog::kIdByIndex)->click();
            wrapper.Layout().ControlAs<QPushButton>(WrapperClassDialog::kIdCreateClass)->click();
        });
        Button(dialog, MainDialog::kIdCreateWrapper)->click();
        QVERIFY(Settle(dialog));
        QVERIFY(*ran);
        const std::string folder = out.path().string() + "/";
        // With no folder chosen yet the dialog names the one it would use.
        QCOMPARE(names, (QStringList{documents + "/", "CListOrders", "ListOrders.h", "ListOrders.cpp",
                                     "Connect in the files: login app.",
                                     QString::fromStdString(folder)}));
        QCOMPARE(prompts.folderRequests.size(), std::size_t(1));
        QCOMPARE(prompts.folderRequests[0].title,
                 std::string("Set destination path for creted files:"));
        // The chooser opens where Destination points.
        QCOMPARE(prompts.folderRequests[0].startFolder, documents.toStdString());
        QVERIFY(!dialog.Settings().request.m_bCallByName);

        QCOMPARE(prompts.messages.size(), std::size_t(1));
        const RecordingPrompts::Message& report = prompts.messages[0];
        QCOMPARE(report.caption, std::string("Wrapper Class created"));
        QCOMPARE(report.text, "Following files has been created:\n\n" + folder + "ListOrders.h\n" +
                                  folder + "ListOrders.cpp\n");
        QCOMPARE(report.style, 0x40u);
        QVERIFY(report.owned);
        windowHeader = ReadWholeFile(folder + "ListOrders.h");
        windowSource = ReadWholeFile(folder + "ListOrders.cpp");
        QVERIFY(!windowHeader.empty());
        QVERIFY(!windowSource.empty());
    }

    // The command line writes the same bytes for the same choices. ListOrders's probe returns
    // columns under NOEXEC here (a real server's returns none), which only the window's
    // commands read: the command line is asked to send those.
    TempDir cliOut;
    ProcessOptions withPassword;
    withPassword.env = {{"TOLVANE_TEST_PASSWORD", kPassword}};
    const ProcessResult cli = RunProcess(
        TOLVANE_GEN,
        {"--dsn", "Sales", "--login", kLogin, "--password-env", "TOLVANE_TEST_PASSWORD",
         "--procedure", "ListOrders", "--call-style", "index", "--per-procedure", "--out", cliOut.path().string()},
        withPassword);
    QVERIFY2(cli.exitCode == 0, cli.Describe().c_str());
    QVERIFY(ReadWholeFile(cliOut.path().string() + "/ListOrders.h") == windowHeader);
    QVERIFY(ReadWholeFile(cliOut.path().string() + "/ListOrders.cpp") == windowSource);

    // Exit: the profile holds the run's values, never the password.
    QCOMPARE(SavedValue("SelectedDB"), std::optional<std::string>("Sales"));
    QCOMPARE(SavedValue("UserId"), std::optional<std::string>("app"));
    QCOMPARE(SavedValue("DestPath"), std::optional<std::string>(out.path().string() + "/"));
    QCOMPARE(SavedValue("CallByName"), std::optional<std::string>("0"));
    QVERIFY(ReadWholeFile(ProfileFile().toStdString()).find(kPassword) == std::string::npos);
}

void Road::changeOfDatabaseEmptiesTheProcedureSide()
{
    RecordingPrompts prompts;
    MainDialog dialog;
    dialog.show();
    Connect(dialog, "Sales", kLogin, kPassword);
    QComboBox* procedures = Box(dialog, MainDialog::kIdProcedure);
    QVERIFY(Pick(procedures, "ProductSearch"));
    QVERIFY(!Cells(dialog, MainDialog::kIdParameterList).isEmpty());
    QVERIFY(!Cells(dialog, MainDialog::kIdResultList).isEmpty());

    // The database of the last Connect To DB again: nothing changes.
    QComboBox* databases = Box(dialog, MainDialog::kIdDatabase);
    QVERIFY(Pick(databases, "Sales"));
    QCOMPARE(Field(dialog, MainDialog::kIdLogin)->text(), QStringLiteral("app"));
    QVERIFY(procedures->isEnabled());

    // Another one: the procedure side and the login are emptied, the
    // connection is left as it is.
    QVERIFY(Pick(databases, "Empty"));
    QCOMPARE(Field(dialog, MainDialog::kIdLogin)->text(), QString());
    QCOMPARE(Field(dialog, MainDialog::kIdPassword)->text(), QString());
    QCOMPARE(Cells(dialog, MainDialog::kIdParameterList), QStringList());
    QCOMPARE(Cells(dialog, MainDialog::kIdResultList), QStringList());
    QCOMPARE(procedures->count(), 0);
    QCOMPARE(procedures->currentText(), QString());
    QVERIFY(!procedures->isEnabled());
    QVERIFY(dialog.Database().IsOpen());
    QCOMPARE(dialog.Settings().connection.m_strSelectedDB, std::string("Sales"));

    // A database without procedures: an empty box, enabled.
    Connect(dialog, "Empty", kLogin, kPassword);
    QVERIFY(prompts.messages.empty());
    QCOMPARE(procedures->count(), 0);
    QVERIFY(procedures->isEnabled());
}

void Road::theWheelChangesOnlyTheFocusedBox()
{
    RecordingPrompts prompts;
    MainDialog dialog;
    dialog.show();
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog, 60000));
    Connect(dialog, "Sales", kLogin, kPassword);
    QComboBox* databases = Box(dialog, MainDialog::kIdDatabase);
    QComboBox* procedures = Box(dialog, MainDialog::kIdProcedure);
    QVERIFY(Pick(databases, "Sales"));
    QVERIFY(Pick(procedures, "AddOrder"));
    const QStringList parameters = Cells(dialog, MainDialog::kIdParameterList);
    Button(dialog, MainDialog::kIdConnect)->setFocus();
    m_endpoint->ClearBatches();

    // Passed over while scrolling: nothing is chosen, nothing is sent.
    TurnWheel(databases, 1);
    TurnWheel(procedures, -5);
    QCOMPARE(databases->currentText(), QStringLiteral("Sales"));
    QCOMPARE(Field(dialog, MainDialog::kIdLogin)->text(), QStringLiteral("app"));
    QCOMPARE(procedures->currentText(), QStringLiteral("AddOrder"));
    QCOMPARE(Cells(dialog, MainDialog::kIdParameterList), parameters);
    QVERIFY(m_endpoint->Batches().empty());

    // With the keyboard focus the wheel chooses, as the arrow keys do.
    procedures->setFocus();
    QVERIFY(procedures->hasFocus());
    TurnWheel(procedures, -1);
    QVERIFY(Settle(dialog));
    QCOMPARE(procedures->currentText(), QStringLiteral("Archive]Orders"));
    QVERIFY(Sent(m_endpoint->Batches(), "sp_sproc_columns N'Archive]Orders', N'dbo', @fUsePattern = 0"));
    QCOMPARE(Cells(dialog, MainDialog::kIdParameterList).size(), 3);
}

void Road::failedConnectShowsTheMaskAndTheDriversReason_data()
{
    // Another wrong password, which the driver's reason must not tell apart.
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("another");
    // What the box says after "Error opening DB: ", from the codes.
    QTest::addColumn<QString>("cause");
    const QString refused = "login refused (wrong login or password, or no access)";
    QTest::newRow("wrong password") << "Sales" << "wrong;{pw}=x" << "Wr0ng;pw=x" << refused;
    // Refused before connecting: a '}' cannot be sent without a data source.
    QTest::newRow("typed name of no data source") << "Nowhere" << kPassword << "other;{x}" << "";
    QTest::newRow("one letter, in the driver's words") << "Sales" << "e" << "Wr0ng;pw=x" << refused;
    QTest::newRow("one digit, in the state") << "Sales" << "0" << "Wr0ng;pw=x" << refused;
    QTest::newRow("equal to the login") << "Sales" << kLogin << "Wr0ng;pw=x" << refused;
    QTest::newRow("one letter, no data source") << "Nowhere" << "o" << "Wr0ng;pw=x"
                                                << "the server did not answer";
}

void Road::failedConnectShowsTheMaskAndTheDriversReason()
{
    QFETCH(QString, database);
    QFETCH(QString, password);
    QFETCH(QString, another);
    QFETCH(QString, cause);
    RecordingPrompts prompts;
    MainDialog dialog;
    dialog.show();
    Connect(dialog, "Sales", kLogin, kPassword);
    QComboBox* procedures = Box(dialog, MainDialog::kIdProcedure);
    const QStringList listed = Items(procedures);
    QVERIFY(!listed.isEmpty());

    // The driver's reason does not depend on the password: whatever
    // letters it shares with that reason, Show Details reads the same.
    Connect(dialog, database, kLogin, another);
    QCOMPARE(prompts.messages.size(), std::size_t(1));
    const std::string reason = prompts.messages[0].detail;
    prompts.messages.clear();

    Connect(dialog, database, kLogin, password);
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    QCOMPARE(prompts.messages.size(), std::size_t(1));
    const RecordingPrompts::Message& box = prompts.messages[0];
    const std::string name = database.toStdString();
    QCOMPARE(box.caption, std::string("CADODatabase"));
    QCOMPARE(box.style, 0x10u);
    // A text that is no data source is a server name, reached by that name.
    const std::string target = name == "Sales" ? "Server=(local); Data Source=" + name + "; Catalog=" + name + ";"
                                               : "Server=" + name;
    QCOMPARE(box.text, "Error opening DB: " + cause.toStdString() + "\nDB       = " + target +
                           ", \nUID       = app, \nPWD      = *****, \nProvider = MSDASQL");
    QVERIFY(!box.owned);
    QVERIFY2(!box.detail.empty(), "the driver's reason is shown as the detailed text");
    QCOMPARE(box.detail, reason);
    if (name == "Sales")
        QVERIFY2(box.detail.starts_with("[42000] (18456) ") &&
                     box.detail.find("[SQL Server]Login failed for user 'app'.") != std::string::npos,
                 box.detail.c_str());
    for (const std::string& secret : {password.toStdString(), std::string(kPassword)}) {
        if (secret.size() > 3) {
            QVERIFY(box.text.find(secret) == std::string::npos);
            QVERIFY(box.detail.find(secret) == std::string::npos);
        }
    }
    // The attempt changed the saved database; the box keeps the earlier
    // connection's procedures, but the connection is closed.
    QCOMPARE(dialog.Settings().connection.m_strSelectedDB, name);
    QCOMPARE(dialog.Settings().connection.m_strPassword, std::string(kPassword));
    QCOMPARE(Items(procedures), listed);
    QVERIFY(procedures->isEnabled());
    QVERIFY(!dialog.Database().IsOpen());
    QVERIFY(Pick(procedures, "GetCustomer"));
    QCOMPARE(Cells(dialog, MainDialog::kIdParameterList), QStringList());
    QCOMPARE(Cells(dialog, MainDialog::kIdResultList), QStringList());
}

TOLVANE_APP_TEST_GROUP(Road)
#include "RoadTest.moc"
