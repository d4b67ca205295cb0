// Runs one test group (or all, without an argument) with a private home,
// configuration folder and ODBC configuration, so nothing of the user's
// is read or changed.
#include "AppTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <cstdlib>

namespace tolvane::test {
std::vector<std::string> GroupNames();
std::unique_ptr<QObject> CreateGroup(const std::string& name);
}  // namespace tolvane::test

int main(int argc, char* argv[])
{
    QTemporaryDir home;
    if (!home.isValid())
        return 2;
    const QByteArray homePath = QFile::encodeName(home.path());
    qputenv("HOME", homePath);
    qputenv("XDG_CONFIG_HOME", homePath + "/.config");
    qputenv("XDG_DATA_HOME", homePath + "/.local/share");
    qputenv("XDG_CACHE_HOME", homePath + "/.cache");
    qputenv("XDG_RUNTIME_DIR", homePath + "/runtime");
    QDir(home.path()).mkpath(QStringLiteral("runtime"));
    QFile::setPermissions(home.path() + "/runtime", QFile::ReadOwner | QFile::WriteOwner |
                                                        QFile::ExeOwner);
    // No data source of the machine's: the endpoint tests bring their own.
    QDir(home.path()).mkpath(QStringLiteral("odbc"));
    qputenv("ODBCSYSINI", homePath + "/odbc");
    qputenv("ODBCINI", homePath + "/odbc/odbc.ini");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, home.path() + "/.config");

    std::vector<std::string> groups;
    QStringList testArguments{QString::fromLocal8Bit(argv[0])};
    if (argc > 1 && argv[1][0] != '-') {
        groups.push_back(argv[1]);
        for (int i = 2; i < argc; ++i)
            testArguments << QString::fromLocal8Bit(argv[i]);
    } else {
        groups = tolvane::test::GroupNames();
        for (int i = 1; i < argc; ++i)
            testArguments << QString::fromLocal8Bit(argv[i]);
    }

    int failures = 0;
    for (const std::string& name : groups) {
        std::unique_ptr<QObject> group = tolvane::test::CreateGroup(name);
        if (!group) {
            std::fprintf(stderr, "no test group %s\n", name.c_str());
            return 2;
        }
        failures += QTest::qExec(group.get(), testArguments);
    }
    return failures == 0 ? 0 : 1;
}
