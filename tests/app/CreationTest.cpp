// Create Wrapper Class: the dialog's answers and what they leave behind —
// replacing files asked first, a cancel that keeps the folder and call
// style, an empty procedure text, and a write that fails.
#include "AppTestSupport.h"
#include "EndpointSession.h"

#include "app/WrapperClassDialog.h"
#include "support/TempDir.h"
#include "support/TestEndpoint.h"

#include <QApplication>
#include <QRadioButton>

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
    void aFailedWriteIsReportedAsNotCreated();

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
    m_dialog->Settings().m_strDestPath = folder;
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
    m_dialog->Settings().m_bCallByName = false;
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
    QVERIFY(*ran);
    QCOMPARE(names, (QStringList{"COrderTotals", "OrderTotals.h", "OrderTotals.cpp"}));
    QCOMPARE(m_dialog->Settings().m_strProcNameQuoted, std::string("[Order Totals]"));
    QVERIFY(m_dialog->Settings().m_bCallByName);
    QCOMPARE(m_dialog->Settings().m_strDestPath, out.path().string() + "/");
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
    QVERIFY(*next);
    QCOMPARE(shown, (QStringList{QString::fromStdString(out.path().string() + "/"), "1"}));
    QCOMPARE(m_dialog->Settings().m_strDestPath, out.path().string() + "/");
}

void Creation::emptyProcedureTextDoesNothing()
{
    WrapperSettings& settings = m_dialog->Settings();
    settings.m_strProcName = "Before";
    Box(*m_dialog, MainDialog::kIdProcedure)->setEditText(QString());
    auto ran = WhenModal<WrapperClassDialog>([](WrapperClassDialog& wrapper) { wrapper.reject(); });
    Button(*m_dialog, MainDialog::kIdCreateWrapper)->click();
    QTest::qWait(100);
    QVERIFY(!*ran);
    QCOMPARE(settings.m_strProcName, std::string("Before"));
    QVERIFY(m_prompts->messages.empty());
}

void Creation::aFailedWriteIsReportedAsNotCreated()
{
    TempDir out;
    const std::string missing = (out / "not-there").string();
    m_prompts->folderAnswer = missing;
    auto ran = WhenModal<WrapperClassDialog>([&](WrapperClassDialog& wrapper) {
        Press(wrapper, WrapperClassDialog::kIdChangePath);
        Press(wrapper, WrapperClassDialog::kIdCreateClass);
    });
    Button(*m_dialog, MainDialog::kIdCreateWrapper)->click();
    QVERIFY(*ran);
    QCOMPARE(m_prompts->messages.size(), std::size_t(1));
    QCOMPARE(m_prompts->messages[0].caption, std::string("Wrapper Class created"));
    QCOMPARE(m_prompts->messages[0].text,
             "Following file could not be created:\n\n" + missing + "/GetCustomer.h\n");
    QCOMPARE(m_prompts->messages[0].style, 0x10u);
    QVERIFY(ListTree(out.path()).empty());
}

TOLVANE_APP_TEST_GROUP(Creation)
#include "CreationTest.moc"
