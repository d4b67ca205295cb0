// The five profile values: read once when the main window object is
// built, written once when it goes, whichever way the run ended; the
// password never.
#include "AppTestSupport.h"

#include "app/MainDialog.h"

#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QLineEdit>
#include <QSettings>
#include <QtTest>

using namespace tolvane;
using namespace tolvane::test;

using ProfileValues = QMap<QString, QString>;

namespace {

constexpr const char* kTypedPassword = "pw=;{typed}";

void WriteProfile(const QMap<QString, QString>& values)
{
    QFile::remove(ProfileFile());
    if (values.isEmpty())
        return;
    QSettings profile(ProfileFile(), QSettings::IniFormat);
    for (auto it = values.begin(); it != values.end(); ++it)
        profile.setValue(ProfileSection() + "/" + it.key(), it.value());
}

QMap<QString, QString> ReadProfile()
{
    QSettings profile(ProfileFile(), QSettings::IniFormat);
    profile.beginGroup(ProfileSection());
    QMap<QString, QString> values;
    for (const QString& key : profile.childKeys())
        values[key] = profile.value(key).toString();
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
        << Values{{"DBServer", "far, away;1433"}, {"UserId", "o'neil = x"},
                  {"DestPath", "/srv/with space/out/"}, {"SelectedDB", "Sales"},
                  {"CallByName", "1"}}
        << true << "o'neil = x"
        << Values{{"DBServer", "far, away;1433"}, {"UserId", "o'neil = x"},
                  {"DestPath", "/srv/with space/out/"}, {"SelectedDB", "Sales"},
                  {"CallByName", "1"}};
}

void UserProfile::roundTrip()
{
    QFETCH(ProfileValues, stored);
    QFETCH(bool, loadedByName);
    QFETCH(QString, loadedLogin);
    QFETCH(ProfileValues, written);
    WriteProfile(stored);
    {
        RecordingPrompts prompts;
        MainDialog dialog;
        QCOMPARE(dialog.Settings().m_bCallByName, loadedByName);
        dialog.show();
        QCOMPARE(dialog.Layout().ControlAs<QLineEdit>(MainDialog::kIdLogin)->text(), loadedLogin);
        // A password typed and one held by the record: neither reaches the file.
        dialog.Layout().ControlAs<QLineEdit>(MainDialog::kIdPassword)->setText(kTypedPassword);
        dialog.UpdateData(true);
        dialog.Settings().m_strPassword = kTypedPassword;
        // Nothing is written while the window is open.
        QCOMPARE(ReadProfile(), stored);
        dialog.reject();
    }
    QCOMPARE(ReadProfile(), written);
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
        QCOMPARE(prompts.messages.size(), std::size_t(1));
    }
    QCOMPARE(ReadProfile().value("SelectedDB"), QStringLiteral("Typed Name"));
    QVERIFY(ReadWholeFile(ProfileFile().toStdString()).find("typed}") == std::string::npos);
}

TOLVANE_APP_TEST_GROUP(UserProfile)
#include "ProfileTest.moc"
