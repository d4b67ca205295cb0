// What keeps the window usable and the password out of sight when a
// handler fails: the handler guard, the wait cursor and the scrubber.
#include "AppTestSupport.h"

#include "app/HandlerGuard.h"
#include "app/WaitCursor.h"
#include "database/ComError.h"
#include "database/DriverDiagnostic.h"

#include <QApplication>
#include <QtTest>

#include <stdexcept>

using namespace tolvane;

class Guards : public QObject {
    Q_OBJECT
private slots:
    void aFailingHandlerLeavesTheNormalCursor_data();
    void aFailingHandlerLeavesTheNormalCursor();
    void theSecretIsMaskedWherever_data();
    void theSecretIsMaskedWherever();
};

void Guards::aFailingHandlerLeavesTheNormalCursor_data()
{
    QTest::addColumn<int>("failure");
    QTest::newRow("database error") << 0;
    QTest::newRow("standard exception") << 1;
    QTest::newRow("anything thrown") << 2;
}

void Guards::aFailingHandlerLeavesTheNormalCursor()
{
    QFETCH(int, failure);
    bool ranToTheThrow = false;
    RunHandler(
        "OnConnectToDb",
        [&] {
            WaitCursor wait;
            QVERIFY(QApplication::overrideCursor() != nullptr);
            ranToTheThrow = true;
            if (failure == 0)
                throw ComError(kE_FAIL);
            if (failure == 1)
                throw std::runtime_error("login for s3cret failed");
            throw 42;
        },
        "s3cret");
    QVERIFY(ranToTheThrow);
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void Guards::theSecretIsMaskedWherever_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("secret");
    QTest::addColumn<QString>("shown");
    QTest::newRow("no secret") << "uid=app" << "" << "uid=app";
    QTest::newRow("every occurrence") << "pw;pw pw" << "pw" << "*****;***** *****";
    QTest::newRow("secret made of mask characters") << "x**y" << "*" << "x**********y";
    QTest::newRow("secret longer than the text") << "ab" << "abc" << "ab";
}

void Guards::theSecretIsMaskedWherever()
{
    QFETCH(QString, text);
    QFETCH(QString, secret);
    QFETCH(QString, shown);
    QCOMPARE(QString::fromStdString(WithoutSecret(text.toStdString(), secret.toStdString())), shown);
}

TOLVANE_APP_TEST_GROUP(Guards)
#include "GuardsTest.moc"
