// Create Wrapper Class: the dialog's answers and what they leave behind —
// replacing files asked first, a cancel that keeps the folder and call
// style, an empty procedure text, and a write that fails; a wrapper made
// only from the description of the procedure it is named after; and the
// destination folder as the profile spells it.
#include "AppTestSupport.h"
#include "EndpointSession.h"

#include "app/qt/WrapperClassDialog.h"
#include "support/RunProcess.h"
#include "support/TempDir.h"
#include "support/TestEndpoint.h"

#include <QApplication>
#include <QRadioButton>

#include <algorithm>
#include <filesystem>
#include <memory>

using namespace tolvane;
using namespace tolvane::test;

namespace {

QString Text(WrapperClassDialog& dialog, int id)
{
    return dialog.Layout().ControlAs<QLineEdit>(id)->text();
}

void Press(WrapperClassDialog& dialog, int id)
{
    dialog.Layout().ControlAs<QAbstractButton>(id)->click();
}

// The two files tolvane-gen writes for one procedure of "Sales", by name.
std::pair<std::string, std::string> CommandLineFiles(const std::string& procedure)
{
    TempDir out;
    const ProcessResult cli =
        RunProcess(TOLVANE_GEN,
                   {"--dsn", "Sales", "--login", kLogin, "--password-env", "TOLVANE_TEST_PASSWORD",
                    "--procedure", procedure, "--out", out.path().string()},
                   WithEnv("TOLVANE_TEST_PASSWORD", kPassword));
    if (cli.exitCode != 0)
        return {cli.Describe(), {}};
    return {ReadFile(out / (procedure + ".h")), ReadFile(out / (procedure + ".cpp"))};
}

std::size_t Described(const std::vector<std::string>& batches)
{
    return static_cast<std::size_t>(std::count_if(
        batches.begin(), batches.end(), [](const std::string& batch) {
            return batch.starts_with("sp_sproc_columns");
        }));
}

}  // namespace

class Creation : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void replacingFilesIsAskedFirst();
    void cancelKeepsTheFolderAndCallStyle();
    void emptyProcedureTextDoesNothing();
    void aFailedWriteIsReportedAsNotCreated_data();
    void aFailedWriteIsReportedAsNotCreated();
    void aTypedNameIsDescribedBeforeItsWrapperIsMade_data();
    void aTypedNameIsDescribedBeforeItsWrapperIsMade();
    void aNameNoListedProcedureHasWritesNothing_data();
    void aNameNoListedProcedureHasWritesNothing();
    void aFailedDescriptionWritesNothing();
    void aDestinationWithoutSeparatorIsTakenAsAFolder();
    void anotherOwnersProcedureIsDescribedAndCalledUnderItsOwner();

private:
    std::unique_ptr<TestEndpoint> m_endpoint;
    std::unique_ptr<RecordingPrompts> m_prompts;
    std::unique_ptr<MainDialog> m_dialog;
};

void Creation::initTestCase()
{
    m_endpoint = std::make_unique<TestEndpoint>(FixturePath("sales.json"));
}

void Creation::cleanupTestCase() { m_endpoint.reset(); }

void Creation::init()
{
    m_prompts = std::make_unique<RecordingPrompts>();
    m_dialog = std::make_unique<MainDialog>();
    m_dialog->show();
    Connect(*m_dialog, "Sales", kLogin, kPassword);
    QVERIFY(Pick(Box(*m_dialog, MainDialog::kIdProcedure), "GetCustomer"));
    QVERIFY(m_prompts->messages.empty());
}

void Creation::cleanup()
{
    m_dialog.reset();
    m_prompts.reset();
}

void Creation::replacingFilesIsAskedFirst()
{
    TempDir out;
    const std::string folder = out.path().string() + "/";
    m_dialog->Settings().request.m_strDestPath = folder;
    // Only the header is there, with the text of an earlier run.
    WriteFile(out / "GetCustomer.h", "earlier");

    bool stillOpenAfterNo = false;
    auto ran = WhenModal<WrapperClassDialog>([&](WrapperClassDialog& wrapper) {
        m_prompts->answers = {false};
        Press(wrapper, WrapperClassDialog::kIdCreateClass);
        stillOpenAfterNo = wrapper.isVisible();
        m_prompts->answers = {true};
        Press(wrapper, WrapperClassDialog::kIdCreateClass);
    });
    Button(*m_dialog, MainDialog::kIdCreateWrapper)->click();
    QVERIFY(Settle(*m_dialog));
    QVERIFY(*ran);
    QVERIFY(stillOpenAfterNo);

    QCOMPARE(m_prompts->questions.size(), std::size_t(2));
    for (const RecordingPrompts::Message& question : m_prompts->questions) {
        QCOMPARE(question.caption, std::string("Files exists"));
        QCOMPARE(question.text, "Following files already exists:\n\n" + folder +
                                    "GetCustomer.h\n\nDo you want to overwrite them?");
        QCOMPARE(question.style, 0x24u);
        QVERIFY(question.owned);
    }
    QCOMPARE(m_prompts->messages.size(), std::size_t(1));
    QCOMPARE(m_prompts->messages[0].text, "Following files has been created:\n\n" + folder +
                                              "GetCustomer.h\n" + folder + "GetCustomer.cpp\n");
    const std::string header = ReadFile(out / "GetCustomer.h");
    QVERIFY(header.find("class CGetCustomer") != std::string::npos);

    // Both exist now: the question lists both; No leaves both untouched.
    auto again = WhenModal<WrapperClassDialog>([&](WrapperClassDialog& wrapper) {
        m_prompts->answers = {false};
        Press(wrapper, WrapperClassDialog::kIdCreateClass);
        Press(wrapper, WrapperClassDialog::kIdCancel);
    });
    WriteFile(out / "GetCustomer.cpp", "kept");
    Button(*m_dialog, MainDialog::kIdCreateWrapper)->click();
    QVERIFY(Settle(*m_dialog));
    QVERIFY(*again);
    QCOMPARE(m_prompts->questions.back().text,
             "Following files already exists:\n\n" + folder + "GetCustomer.h\n" + folder +
                 "GetCustomer.cpp\n\nDo you want to overwrite them?");
    QCOMPARE(ReadFile(out / "GetCustomer.cpp"), std::string("kept"));
    QCOMPARE(ReadFile(out / "GetCustomer.h"), header);
    QCOMPARE(m_prompts->messages.size(), std::size_t(1));
}

void Creation::cancelKeepsTheFolderAndCallStyle()
{
    TempDir out;
    m_dialog->Settings().request.m_bCallByName = false;
    m_prompts->folderAnswer = out.path().string();
    // A typed name with a blank: the names lose it, the quoted name keeps it.
    Box(*m_dialog, MainDialog::kIdProcedure)->setEditText("Order Totals");

    QStringList names;
    auto ran = WhenModal<WrapperClassDialog>([&](WrapperClassDialog& wrapper) {
        names << Text(wrapper, WrapperClassDialog::kIdClassName)
              << Text(wrapper, WrapperClassDialog::kIdHeaderFile)
              << Text(wrapper, WrapperClassDialog::kIdSourceFile);
        Press(wrapper, WrapperClassDialog::kIdChangePath);
        Press(wrapper, WrapperClassDialog::kIdByName);
        Press(wrapper, WrapperClassDialog::kIdCancel);
    });
    Button(*m_dialog, MainDialog::kIdCreateWrapper)->click();
    QVERIFY(Settle(*m_dialog));
    QVERIFY(*ran);
    QCOMPARE(names, (QStringList{"COrderTotals", "OrderTotals.h", "OrderTotals.cpp"}));
    QCOMPARE(m_dialog->Settings().request.m_strProcNameQuoted, std::string("[Order Totals]"));
    QVERIFY(m_dialog->Settings().request.m_bCallByName);
    QCOMPARE(m_dialog->Settings().request.m_strDestPath, out.path().string() + "/");
    QVERIFY(m_prompts->messages.empty());
    QVERIFY(ListTree(out.path()).empty());

    // The next dialog starts from what the cancelled one chose; a cancelled
    // folder choice changes nothing.
    m_prompts->folderAnswer.reset();
    QStringList shown;
    auto next = WhenModal<WrapperClassDialog>([&](WrapperClassDialog& wrapper) {
        Press(wrapper, WrapperClassDialog::kIdChangePath);
        shown << Text(wrapper, WrapperClassDialog::kIdDestination);
        shown << QString::number(
            wrapper.Layout().ControlAs<QRadioButton>(WrapperClassDialog::kIdByName)->isChecked());
        wrapper.reject();
    });
    Button(*m_dialog, MainDialog::kIdCreateWrapper)->click();
    QVERIFY(Settle(*m_dialog));
    QVERIFY(*next);
    QCOMPARE(shown, (QStringList{QString::fromStdString(out.path().string() + "/"), "1"}));
    QCOMPARE(m_dialog->Settings().request.m_strDestPath, out.path().string() + "/");
}

void Creation::emptyProcedureTextDoesNothing()
{
    WrapperSettings& settings = m_dialog->Settings();
    settings.request.m_strProcName = "Before";
    Box(*m_dialog, MainDialog::kIdProcedure)->setEditText(QString());
    auto ran = WhenModal<WrapperClassDialog>([](WrapperClassDialog& wrapper) { wrapper.reject(); });
    Button(*m_dialog, MainDialog::kIdCreateWrapper)->click();
    QVERIFY(Settle(*m_dialog));
    // The call over, the command has done all its work: a dialog would have come and gone.
    QApplication::processEvents();
    QVERIFY(!*ran);
    QCOMPARE(settings.request.m_strProcName, std::string("Before"));
    QVERIFY(m_prompts->messages.empty());
}

void Creation::aFailedWriteIsReportedAsNotCreated_data()
{
    QTest::addColumn<bool>("fileInTheWay");
    QTest::addColumn<QString>("reason");
    QTest::newRow("no such folder") << false << "No such file or directory";
    QTest::newRow("a file where the folder should be") << true << "Not a directory";
}

void Creation::aFailedWriteIsReportedAsNotCreated()
{
    QFETCH(bool, fileInTheWay);
    QFETCH(QString, reason);
    TempDir out;
    TempDir earlier;
    const std::string kept = earlier.path().string() + "/";
    m_dialog->Settings().request.m_strDestPath = kept;
    const std::string bad = (out / "not-there").string();
    if (fileInTheWay)
        WriteFile(bad, "a file");
    m_prompts->folderAnswer = bad;
    // The folder is checked when Create Class is pressed: the box is shown
    // over the dialog, which stays open to be mended.
    bool stayedOpen = false;
    auto ran = WhenModal<WrapperClassDialog>([&](WrapperClassDialog& wrapper) {
        Press(wrapper, WrapperClassDialog::kIdChangePath);
        Press(wrapper, WrapperClassDialog::kIdCreateClass);
        stayedOpen = wrapper.isVisible();
        wrapper.reject();
    });
    Button(*m_dialog, MainDialog::kIdCreateWrapper)->click();
    QVERIFY(Settle(*m_dialog));
    QVERIFY(*ran);
    QVERIFY(stayedOpen);
    // The report's own text, the system's reason, and a caption that says it failed.
    QCOMPARE(m_prompts->messages.size(), std::size_t(1));
    QCOMPARE(m_prompts->messages[0].caption, std::string("Wrapper Class not created"));
    QCOMPARE(m_prompts->messages[0].text, "Following file could not be created:\n\n" + bad +
                                              "/GetCustomer.h\n\n(" + reason.toStdString() + ")\n");
    QCOMPARE(m_prompts->messages[0].style, 0x10u);
    QCOMPARE(ListTree(out.path()),
             fileInTheWay ? std::set<std::string>{"not-there"} : std::set<std::string>{});
    // The folder that failed is not kept: the next dialog offers the earlier one.
    QCOMPARE(m_dialog->Settings().request.m_strDestPath, kept);
    QString shown;
    auto next = WhenModal<WrapperClassDialog>([&](WrapperClassDialog& wrapper) {
        shown = Text(wrapper, WrapperClassDialog::kIdDestination);
        wrapper.reject();
    });
    Button(*m_dialog, MainDialog::kIdCreateWrapper)->click();
    QVERIFY(*next);
    QCOMPARE(shown, QString::fromStdString(kept));
}

void Creation::aTypedNameIsDescribedBeforeItsWrapperIsMade_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("procedure");
    QTest::newRow("over another picked one") << "GetCustomer" << "GetCustomer";
    QTest::newRow("in other letter case") << "getCUSTOMER" << "GetCustomer";
    QTest::newRow("a procedure without parameters") << "ListRegions" << "ListRegions";
}

void Creation::aTypedNameIsDescribedBeforeItsWrapperIsMade()
{
    QFETCH(QString, typed);
    QFETCH(QString, procedure);
    const std::string name = procedure.toStdString();
    QComboBox* box = Box(*m_dialog, MainDialog::kIdProcedure);
    QVERIFY(Pick(box, name == "ListRegions" ? "AddOrder" : "ListRegions"));
    box->setEditText(typed);
    TempDir out;
    m_dialog->Settings().request.m_strDestPath = out.path().string() + "/";
    m_endpoint->ClearBatches();

    QString shownClassName;
    auto ran = WhenModal<WrapperClassDialog>([&](WrapperClassDialog& wrapper) {
        shownClassName = Text(wrapper, WrapperClassDialog::kIdClassName);
        Press(wrapper, WrapperClassDialog::kIdCreateClass);
    });
    Button(*m_dialog, MainDialog::kIdCreateWrapper)->click();
    QVERIFY(Settle(*m_dialog));
    QVERIFY(*ran);
    QCOMPARE(shownClassName, "C" + procedure);
    // Described as if picked: the box and both lists show that procedure.
    QCOMPARE(Described(m_endpoint->Batches()), std::size_t(1));
    QCOMPARE(box->currentText(), procedure);
    QCOMPARE(m_prompts->messages.size(), std::size_t(1));
    QCOMPARE(m_prompts->messages[0].style, 0x40u);
    QCOMPARE(ListTree(out.path()), (std::set<std::string>{name + ".h", name + ".cpp"}));
    const auto [header, source] = CommandLineFiles(name);
    QVERIFY2(ReadFile(out / (name + ".h")) == header, header.c_str());
    QVERIFY(ReadFile(out / (name + ".cpp")) == source);

    // Created again as it stands: no second description.
    m_endpoint->ClearBatches();
    m_prompts->answers = {true};
    auto again = WhenModal<WrapperClassDialog>(
        [&](WrapperClassDialog& wrapper) { Press(wrapper, WrapperClassDialog::kIdCreateClass); });
    Button(*m_dialog, MainDialog::kIdCreateWrapper)->click();
    QVERIFY(Settle(*m_dialog));
    QVERIFY(*again);
    QCOMPARE(Described(m_endpoint->Batches()), std::size_t(0));
    QVERIFY(ReadFile(out / (name + ".h")) == header);
}

void Creation::aNameNoListedProcedureHasWritesNothing_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("no such procedure") << "GetCustomers";
    QTest::newRow("blanks around a listed name") << " GetCustomer";
}

void Creation::aNameNoListedProcedureHasWritesNothing()
{
    QFETCH(QString, typed);
    TempDir out;
    m_dialog->Settings().request.m_strDestPath = out.path().string() + "/";
    const QStringList parameters = Cells(*m_dialog, MainDialog::kIdParameterList);
    Box(*m_dialog, MainDialog::kIdProcedure)->setEditText(typed);
    m_endpoint->ClearBatches();

    auto ran = WhenModal<WrapperClassDialog>([](WrapperClassDialog& wrapper) { wrapper.reject(); });
    Button(*m_dialog, MainDialog::kIdCreateWrapper)->click();
    QVERIFY(Settle(*m_dialog));
    // The call over, the command has done all its work: a dialog would have come and gone.
    QApplication::processEvents();
    QVERIFY(!*ran);
    QCOMPARE(m_prompts->messages.size(), std::size_t(1));
    const RecordingPrompts::Message& box = m_prompts->messages[0];
    QCOMPARE(box.caption, std::string("Wrapper Class not created"));
    QCOMPARE(box.text, "Following stored procedure is not listed:\n\n" + typed.toStdString() +
                           "\n\nNo file has been created.");
    QCOMPARE(box.style, 0x10u);
    QVERIFY(box.owned);
    QVERIFY(m_endpoint->Batches().empty());
    QCOMPARE(Cells(*m_dialog, MainDialog::kIdParameterList), parameters);
    QVERIFY(ListTree(out.path()).empty());
}

void Creation::aFailedDescriptionWritesNothing()
{
    // A server that fails the parameter query: picking stays silent, the
    // creation says why it writes nothing.
    m_dialog.reset();
    EndpointOptions failing;
    failing.failParameterQuery = true;
    TestEndpoint endpoint(FixturePath("sales.json"), failing);
    MainDialog dialog;
    dialog.show();
    Connect(dialog, "Sales", kLogin, kPassword);
    TempDir out;
    dialog.Settings().request.m_strDestPath = out.path().string() + "/";
    QVERIFY(Pick(Box(dialog, MainDialog::kIdProcedure), "GetCustomer"));
    QVERIFY(m_prompts->messages.empty());

    for (const std::string typed : {"", "ListRegions"}) {
        if (!typed.empty())
            Box(dialog, MainDialog::kIdProcedure)->setEditText(QString::fromStdString(typed));
        m_prompts->messages.clear();
        auto ran = WhenModal<WrapperClassDialog>([](WrapperClassDialog& wrapper) {
            Press(wrapper, WrapperClassDialog::kIdCreateClass);
        });
        Button(dialog, MainDialog::kIdCreateWrapper)->click();
        QVERIFY(Settle(dialog));
        // The call over, the command has done all its work: a dialog would have come and gone.
        QApplication::processEvents();
        QVERIFY(!*ran);
        const std::string procedure = typed.empty() ? "GetCustomer" : typed;
        QCOMPARE(m_prompts->messages.size(), std::size_t(1));
        const RecordingPrompts::Message& box = m_prompts->messages[0];
        QCOMPARE(box.caption, std::string("Wrapper Class not created"));
        QCOMPARE(box.text, "The description of following stored procedure could not be read:\n\n" +
                               procedure + "\n\nNo file has been created.");
        QCOMPARE(box.style, 0x10u);
        QVERIFY2(box.detail.starts_with("sp_sproc_columns failed: ["), box.detail.c_str());
        QVERIFY(ListTree(out.path()).empty());
    }
}

void Creation::aDestinationWithoutSeparatorIsTakenAsAFolder()
{
    m_dialog.reset();
    TempDir out;
    const std::string folder = (out / "gen").string();
    std::filesystem::create_directories(folder);
    WriteProfile({{"DestPath", folder}});
    m_dialog = std::make_unique<MainDialog>();
    m_dialog->show();
    Connect(*m_dialog, "Sales", kLogin, kPassword);
    QVERIFY(Pick(Box(*m_dialog, MainDialog::kIdProcedure), "AddOrder"));

    QString shown;
    auto ran = WhenModal<WrapperClassDialog>([&](WrapperClassDialog& wrapper) {
        shown = Text(wrapper, WrapperClassDialog::kIdDestination);
        Press(wrapper, WrapperClassDialog::kIdCreateClass);
    });
    Button(*m_dialog, MainDialog::kIdCreateWrapper)->click();
    QVERIFY(Settle(*m_dialog));
    QVERIFY(*ran);
    QCOMPARE(shown, QString::fromStdString(folder + "/"));
    QCOMPARE(ListTree(out.path()), (std::set<std::string>{"gen", "gen/AddOrder.h", "gen/AddOrder.cpp"}));
    QCOMPARE(m_prompts->messages.back().text, "Following files has been created:\n\n" + folder +
                                                  "/AddOrder.h\n" + folder + "/AddOrder.cpp\n");
    m_dialog.reset();
    QCOMPARE(SavedValue("DestPath"), std::optional<std::string>(folder + "/"));
}

void Creation::anotherOwnersProcedureIsDescribedAndCalledUnderItsOwner()
{
    // The list shows it as owner.name; the item, not the text, gives the owner.
    Box(*m_dialog, MainDialog::kIdProcedure)->setEditText("reporting.Order Totals");
    QString header;
    auto ran = WhenModal<WrapperClassDialog>([&](WrapperClassDialog& wrapper) {
        header = Text(wrapper, WrapperClassDialog::kIdHeaderFile);
        Press(wrapper, WrapperClassDialog::kIdCancel);
    });
    Button(*m_dialog, MainDialog::kIdCreateWrapper)->click();
    QVERIFY(Settle(*m_dialog));
    QVERIFY(*ran);
    QCOMPARE(header, QString("reporting.OrderTotals.h"));
    QCOMPARE(m_dialog->Settings().request.m_strProcNameQuoted, std::string("[reporting].[Order Totals]"));
    const std::vector<std::string> batches = m_endpoint->Batches();
    QVERIFY(std::find(batches.begin(), batches.end(),
                      "sp_sproc_columns N'Order Totals', N'reporting', @fUsePattern = 0") != batches.end());
    QVERIFY(std::find(batches.begin(), batches.end(), "exec [reporting].[Order Totals] NULL") != batches.end());
    QCOMPARE(m_dialog->ParameterRows().GetItemText(1, 1), std::string("@Year"));
}

TOLVANE_APP_TEST_GROUP(Creation)
#include "CreationTest.moc"
