// The five profile values: read once when the main window object is
// built, written once when it goes, whichever way the run ended; the
// password never.
#include "AppTestSupport.h"

#include "app/qt/MainDialog.h"

#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QLineEdit>
#include <QtTest>

using namespace tolvane;
using namespace tolvane::test;

using ProfileValues = QMap<QString, QString>;

namespace {

constexpr const char* kTypedPassword = "pw=;{typed}";

void WriteValues(const ProfileValues& values)
{
    std::vector<std::pair<std::string, std::string>> lines;
    for (auto it = values.begin(); it != values.end(); ++it)
        lines.emplace_back(it.key().toStdString(), it.value().toStdString());
    WriteProfile(lines);
}

// The five keys as the file holds them; absent ones left out.
ProfileValues ReadValues()
{
    ProfileValues values;
    for (const char* key : {"DBServer", "UserId", "DestPath", "SelectedDB", "CallByName"}) {
        if (const std::optional<std::string> value = SavedValue(key))
            values[QString::fromLatin1(key)] = QString::fromStdString(*value);
    }
    return values;
}

}  // namespace

class UserProfile : public QObject {
    Q_OBJECT
private slots:
    void roundTrip_data();
    void roundTrip();
    void aFailedConnectStillChangesTheSavedDatabase();
};

void UserProfile::roundTrip_data()
{
    using Values = ProfileValues;
    QTest::addColumn<Values>("stored");
    QTest::addColumn<bool>("loadedByName");
    QTest::addColumn<QString>("loadedLogin");
    QTest::addColumn<Values>("written");

    QTest::newRow("no profile: defaults, all five keys written")
        << Values{} << true << QString()
        << Values{{"DBServer", ""}, {"UserId", ""}, {"DestPath", ""}, {"SelectedDB", ""},
                  {"CallByName", "1"}};
    QTest::newRow("CallByName 2 loads as index and is written as 0")
        << Values{{"CallByName", "2"}, {"UserId", "app"}} << false << "app"
        << Values{{"DBServer", ""}, {"UserId", "app"}, {"DestPath", ""}, {"SelectedDB", ""},
                  {"CallByName", "0"}};
    QTest::newRow("DBServer and awkward texts are carried through unchanged")
        << Values{{"DBServer", "SRV01\\INST;far, away # 1433"}, {"UserId", "CORP\\jdoe = \"x\""},
                  {"DestPath", "/srv/with space/@out/"}, {"SelectedDB", "@Sal\u00e9s"},
                  {"CallByName", "1"}}
        << true << "CORP\\jdoe = \"x\""
        << Values{{"DBServer", "SRV01\\INST;far, away # 1433"}, {"UserId", "CORP\\jdoe = \"x\""},
                  {"DestPath", "/srv/with space/@out/"}, {"SelectedDB", "@Sal\u00e9s"},
                  {"CallByName", "1"}};
}

void UserProfile::roundTrip()
{
    QFETCH(ProfileValues, stored);
    QFETCH(bool, loadedByName);
    QFETCH(QString, loadedLogin);
    QFETCH(ProfileValues, written);
    WriteValues(stored);
    const std::string before = ReadWholeFile(ProfileFile().toStdString());
    {
        RecordingPrompts prompts;
        MainDialog dialog;
        QCOMPARE(dialog.Settings().request.m_bCallByName, loadedByName);
        dialog.show();
        QCOMPARE(dialog.Layout().ControlAs<QLineEdit>(MainDialog::kIdLogin)->text(), loadedLogin);
        // A password typed and one held by the record: neither reaches the file.
        dialog.Layout().ControlAs<QLineEdit>(MainDialog::kIdPassword)->setText(kTypedPassword);
        dialog.UpdateData(true);
        dialog.Settings().connection.m_strPassword = kTypedPassword;
        // Nothing is written while the window is open.
        QVERIFY(ReadWholeFile(ProfileFile().toStdString()) == before);
        dialog.reject();
    }
    QCOMPARE(ReadValues(), written);
    const std::string file = ReadWholeFile(ProfileFile().toStdString());
    QVERIFY(file.find("[" + ProfileSection().toStdString() + "]") != std::string::npos);
    QVERIFY(file.find("typed") == std::string::npos);
}

void UserProfile::aFailedConnectStillChangesTheSavedDatabase()
{
    WriteProfile({{"SelectedDB", "Sales"}});
    {
        RecordingPrompts prompts;
        MainDialog dialog;
        dialog.show();
        // No data source is configured here: the attempt fails at once.
        dialog.Layout().ControlAs<QComboBox>(MainDialog::kIdDatabase)->setEditText("Typed Name");
        dialog.Layout().ControlAs<QLineEdit>(MainDialog::kIdPassword)->setText(kTypedPassword);
        dialog.Layout().ControlAs<QPushButton>(MainDialog::kIdConnect)->click();
        QVERIFY(QTest::qWaitFor([&] { return !dialog.Busy(); }, 60000));
        QCOMPARE(prompts.messages.size(), std::size_t(1));
    }
    QCOMPARE(SavedValue("SelectedDB"), std::optional<std::string>("Typed Name"));
    QVERIFY(ReadWholeFile(ProfileFile().toStdString()).find("typed}") == std::string::npos);
}

TOLVANE_APP_TEST_GROUP(UserProfile)
#include "ProfileTest.moc"
