// What keeps the window usable when a handler fails: the handler guard
// and the wait cursor.
#include "AppTestSupport.h"

#include "app/controller/HandlerGuard.h"
#include "app/qt/WaitCursor.h"
#include "database/ComError.h"

#include <QApplication>
#include <QtTest>

#include <stdexcept>

using namespace tolvane;

class Guards : public QObject {
    Q_OBJECT
private slots:
    void aFailingHandlerLeavesTheNormalCursor_data();
    void aFailingHandlerLeavesTheNormalCursor();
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
                throw std::runtime_error("login failed");
            throw 42;
        });
    QVERIFY(ranToTheThrow);
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

TOLVANE_APP_TEST_GROUP(Guards)
#include "GuardsTest.moc"
