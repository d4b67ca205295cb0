// The road a user takes, against the test SQL Server endpoint through a
// data source of the test's own: start, connect, pick, create, and the
// files equal to what tolvane-gen writes for the same choices.
#include "AppTestSupport.h"
#include "EndpointSession.h"

#include "app/WrapperClassDialog.h"
#include "support/RunProcess.h"
#include "support/TempDir.h"
#include "support/TestEndpoint.h"

#include <QApplication>
#include <QDir>
#include <QRadioButton>
#include <QSettings>

#include <algorithm>
#include <filesystem>
#include <memory>

using namespace tolvane;
using namespace tolvane::test;

namespace {

bool Sent(const std::vector<std::string>& batches, const std::string& text)
{
    return std::find(batches.begin(), batches.end(), text) != batches.end();
}

}  // namespace

class Road : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void startConnectPickCreate();
    void changeOfDatabaseEmptiesTheProcedureSide();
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
    {
        QSettings profile(ProfileFile(), QSettings::IniFormat);
        profile.clear();
        profile.setValue(ProfileSection() + "/SelectedDB", "sa");
        profile.setValue(ProfileSection() + "/UserId", kLogin);
        profile.setValue(ProfileSection() + "/CallByName", "1");
    }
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
                              "2|@Name|OUTPUT|nvarchar|100",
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
            wrapper.Layout().ControlAs<QPushButton>(WrapperClassDialog::kIdChangePath)->click();
            names << wrapper.Layout().ControlAs<QLineEdit>(WrapperClassDialog::kIdDestination)->text();
            wrapper.Layout().ControlAs<QRadioButton>(WrapperClassDialog::kIdByIndex)->click();
            wrapper.Layout().ControlAs<QPushButton>(WrapperClassDialog::kIdCreateClass)->click();
        });
        Button(dialog, MainDialog::kIdCreateWrapper)->click();
        QVERIFY(*ran);
        const std::string folder = out.path().string() + "/";
        QCOMPARE(names, (QStringList{"", "CListOrders", "ListOrders.h", "ListOrders.cpp",
                                     QString::fromStdString(folder)}));
        QCOMPARE(prompts.folderRequests.size(), std::size_t(1));
        QCOMPARE(prompts.folderRequests[0].title,
                 std::string("Set destination path for creted files:"));
        QCOMPARE(prompts.folderRequests[0].startFolder, (QDir::homePath() + "/Desktop").toStdString());
        QVERIFY(!dialog.Settings().m_bCallByName);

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

    // The command line writes the same bytes for the same choices.
    TempDir cliOut;
    ProcessOptions withPassword;
    withPassword.env = {{"TOLVANE_TEST_PASSWORD", kPassword}};
    const ProcessResult cli = RunProcess(
        TOLVANE_GEN,
        {"--dsn", "Sales", "--login", kLogin, "--password-env", "TOLVANE_TEST_PASSWORD",
         "--procedure", "ListOrders", "--call-style", "index", "--out", cliOut.path().string()},
        withPassword);
    QVERIFY2(cli.exitCode == 0, cli.Describe().c_str());
    QVERIFY(ReadWholeFile(cliOut.path().string() + "/ListOrders.h") == windowHeader);
    QVERIFY(ReadWholeFile(cliOut.path().string() + "/ListOrders.cpp") == windowSource);

    // Exit: the profile holds the run's values, never the password.
    QSettings profile(ProfileFile(), QSettings::IniFormat);
    profile.beginGroup(ProfileSection());
    QCOMPARE(profile.value("SelectedDB").toString(), QStringLiteral("Sales"));
    QCOMPARE(profile.value("UserId").toString(), QStringLiteral("app"));
    QCOMPARE(profile.value("DestPath").toString(), QString::fromStdString(out.path().string() + "/"));
    QCOMPARE(profile.value("CallByName").toString(), QStringLiteral("0"));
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
    QCOMPARE(dialog.Settings().m_strSelectedDB, std::string("Sales"));

    // A database without procedures: an empty box, enabled.
    Connect(dialog, "Empty", kLogin, kPassword);
    QVERIFY(prompts.messages.empty());
    QCOMPARE(procedures->count(), 0);
    QVERIFY(procedures->isEnabled());
}

void Road::failedConnectShowsTheMaskAndTheDriversReason_data()
{
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("password");
    QTest::newRow("wrong password") << "Sales" << "wrong;{pw}=x";
    QTest::newRow("typed name of no data source") << "Nowhere" << kPassword;
}

void Road::failedConnectShowsTheMaskAndTheDriversReason()
{
    QFETCH(QString, database);
    QFETCH(QString, password);
    RecordingPrompts prompts;
    MainDialog dialog;
    dialog.show();
    Connect(dialog, "Sales", kLogin, kPassword);
    QComboBox* procedures = Box(dialog, MainDialog::kIdProcedure);
    const QStringList listed = Items(procedures);
    QVERIFY(!listed.isEmpty());

    Connect(dialog, database, kLogin, password);
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    QCOMPARE(prompts.messages.size(), std::size_t(1));
    const RecordingPrompts::Message& box = prompts.messages[0];
    const std::string name = database.toStdString();
    QCOMPARE(box.caption, std::string("CADODatabase"));
    QCOMPARE(box.style, 0x10u);
    QCOMPARE(box.text, "Error opening DB: \nDB       = Server=(local); Data Source=" + name +
                           "; Catalog=" + name + ";, \nUID       = app, \nPWD      = *****, "
                           "\nProvider = MSDASQL");
    QVERIFY(!box.owned);
    QVERIFY2(!box.detail.empty(), "the driver's reason is shown as the detailed text");
    for (const std::string& secret : {password.toStdString(), std::string(kPassword)}) {
        QVERIFY(box.text.find(secret) == std::string::npos);
        QVERIFY(box.detail.find(secret) == std::string::npos);
    }
    // The attempt changed the saved database; the box keeps the earlier
    // connection's procedures, but the connection is closed.
    QCOMPARE(dialog.Settings().m_strSelectedDB, name);
    QCOMPARE(dialog.Settings().m_strPassword, std::string(kPassword));
    QCOMPARE(Items(procedures), listed);
    QVERIFY(procedures->isEnabled());
    QVERIFY(!dialog.Database().IsOpen());
    QVERIFY(Pick(procedures, "GetCustomer"));
    QCOMPARE(Cells(dialog, MainDialog::kIdParameterList), QStringList());
    QCOMPARE(Cells(dialog, MainDialog::kIdResultList), QStringList());
}

TOLVANE_APP_TEST_GROUP(Road)
#include "RoadTest.moc"
