// The three windows as their templates lay them out: sizes that follow
// the font, controls in their places and in focus order, the styles the
// user relies on, and the keys and menu of the main window.
#include "AppTestSupport.h"
#include "EndpointSession.h"

#include "app/qt/AboutDialog.h"
#include "app/qt/MainDialog.h"
#include "app/qt/WrapperClassDialog.h"
#include "generator/settings/WrapperSettings.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTableView>
#include <QtTest>

using namespace tolvane;
using namespace tolvane::test;

namespace {

// Ids of the controls that take the focus, in the order Tab visits them.
std::vector<int> FocusOrder(const DialogLayout& layout, QWidget* first)
{
    std::vector<int> ids;
    QWidget* widget = first;
    do {
        for (const auto& [control, shown] : layout.Controls())
            if (shown == widget && control->id != resources::kIdStatic &&
                (widget->focusPolicy() & Qt::TabFocus))
                ids.push_back(control->id);
        widget = widget->nextInFocusChain();
    } while (widget && widget != first);
    return ids;
}

void CheckInsideAndApart(const DialogLayout& layout, const QWidget& dialog)
{
    const QRect client(QPoint(0, 0), dialog.size());
    std::vector<std::pair<int, QRect>> placed;
    for (const auto& [control, widget] : layout.Controls()) {
        QVERIFY2(client.contains(widget->geometry()),
                 qPrintable(QStringLiteral("control %1 \"%2\" leaves the window")
                                .arg(control->id)
                                .arg(control->text)));
        if (control->id != resources::kIdStatic)
            placed.emplace_back(control->id, widget->geometry());
    }
    for (std::size_t i = 0; i < placed.size(); ++i)
        for (std::size_t j = i + 1; j < placed.size(); ++j)
            QVERIFY2(!placed[i].second.intersects(placed[j].second),
                     qPrintable(QStringLiteral("controls %1 and %2 overlap")
                                    .arg(placed[i].first)
                                    .arg(placed[j].first)));
}

}  // namespace

class WindowLayout : public QObject {
    Q_OBJECT
private slots:
    void windowsFollowTheFontSize_data();
    void windowsFollowTheFontSize();
    void mainWindowStartsAsLaidOut();
    void listColumnsShareTheWidth();
    void escapeEndsTheMainWindowAndEnterDoesNot();
    void systemMenuOffersTheAboutBox();
    void wrapperDialogStartsWithTheSavedCallStyle();
};

void WindowLayout::windowsFollowTheFontSize_data()
{
    QTest::addColumn<int>("pointSize");
    QTest::newRow("small font") << 8;
    QTest::newRow("large font") << 16;
}

void WindowLayout::windowsFollowTheFontSize()
{
    QFETCH(int, pointSize);
    const QFont original = QApplication::font();
    QFont font = original;
    font.setPointSize(pointSize);
    QApplication::setFont(font);
    const BaseUnits units = BaseUnitsFor(font);

    MainDialog main;
    AboutDialog about;
    WrapperClassDialog wrapper;
    QApplication::setFont(original);

    // A dialog unit is a quarter of the average character width across
    // and an eighth of the character height down.
    // The main window's template, and 17 units below it for its status line.
    QCOMPARE(main.size(), QSize((467 * units.x + 2) / 4, ((237 + 17) * units.y + 4) / 8));
    QCOMPARE(about.size(), QSize((235 * units.x + 2) / 4, (63 * units.y + 4) / 8));
    QCOMPARE(wrapper.size(), QSize((330 * units.x + 2) / 4, (161 * units.y + 4) / 8));
    const QRect exit = main.Layout().Control(MainDialog::kIdExit)->geometry();
    QCOMPARE(exit.topLeft(), QPoint((410 * units.x + 2) / 4, (5 * units.y + 4) / 8));

    CheckInsideAndApart(main.Layout(), main);
    CheckInsideAndApart(about.Layout(), about);
    CheckInsideAndApart(wrapper.Layout(), wrapper);
}

void WindowLayout::mainWindowStartsAsLaidOut()
{
    MainDialog dialog;
    dialog.show();
    const DialogLayout& layout = dialog.Layout();

    QCOMPARE(dialog.windowTitle(), QStringLiteral("Tolvane"));
    for (int size : {16, 32, 48})
        QCOMPARE(dialog.windowIcon().pixmap(size).size(), QSize(size, size));
    QVERIFY(!(dialog.windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(dialog.windowFlags() & Qt::WindowMaximizeButtonHint));
    QWidget* exit = layout.Control(MainDialog::kIdExit);
    QCOMPARE(dialog.focusWidget(), exit);
    const std::vector<int> order{2, 1000, 1001, 1002, 1003, 1004, 1005, 1006, 1007};
    QCOMPARE(FocusOrder(layout, exit), order);

    // A focused button takes Enter; away from the buttons none is the default.
    layout.Control(MainDialog::kIdLogin)->setFocus();
    for (const QPushButton* button : dialog.findChildren<QPushButton*>())
        QVERIFY2(!button->isDefault(), qPrintable(button->text()));
    QVERIFY(!layout.Control(MainDialog::kIdProcedure)->isEnabled());
    QCOMPARE(layout.ControlAs<QLineEdit>(MainDialog::kIdPassword)->echoMode(),
             QLineEdit::Password);
    for (int id : {MainDialog::kIdDatabase, MainDialog::kIdProcedure}) {
        auto* box = layout.ControlAs<QComboBox>(id);
        QVERIFY(box->isEditable());
        QCOMPARE(box->insertPolicy(), QComboBox::NoInsert);
    }
    for (int id : {MainDialog::kIdParameterList, MainDialog::kIdResultList}) {
        auto* list = layout.ControlAs<QTableView>(id);
        QVERIFY(list->showGrid());
        QCOMPARE(list->selectionBehavior(), QAbstractItemView::SelectRows);
        QVERIFY(!list->isSortingEnabled());
        QVERIFY(!list->tabKeyNavigation());
    }
}

void WindowLayout::listColumnsShareTheWidth()
{
    MainDialog dialog;
    dialog.show();
    struct Case {
        int id;
        QStringList headings;
    };
    const Case cases[] = {
        {MainDialog::kIdParameterList, {"No", "Name", "Direction", "Type", "Size"}},
        {MainDialog::kIdResultList, {"No", "Name", "Type", "Size"}},
    };
    for (const Case& c : cases) {
        auto* list = dialog.Layout().ControlAs<QTableView>(c.id);
        QStringList headings;
        int sum = 0;
        for (int column = 0; column < list->model()->columnCount(); ++column) {
            headings << list->model()->headerData(column, Qt::Horizontal).toString();
            sum += list->columnWidth(column);
        }
        QCOMPARE(headings, c.headings);
        const int w = list->width() - 2 * list->frameWidth() -
                      list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
        QCOMPARE(list->columnWidth(0), 30);
        if (c.id == MainDialog::kIdParameterList) {
            QCOMPARE(sum, w);  // the last column takes what the others leave
            const int name = (w - 30) / 2;
            QCOMPARE(list->columnWidth(1), name);
            QCOMPARE(list->columnWidth(2), 5 * ((w - name - 30) / 10));
            QCOMPARE(list->columnWidth(3), 3 * ((w - name - 30) / 10));
        } else {
            const int name = (2 * w - 60) / 3;
            QCOMPARE(list->columnWidth(1), name);
            QCOMPARE(list->columnWidth(2), (w - name - 30) / 2);
            QCOMPARE(list->columnWidth(3), (w - name - 30) / 2);
            QVERIFY(sum == w || sum == w - 1);  // two equal halves of the rest
        }
    }
}

void WindowLayout::escapeEndsTheMainWindowAndEnterDoesNot()
{
    // Enter in a field never ends the window; in the Data Base box it
    // does nothing at all (Login ID and Password: see Finder).
    RecordingPrompts prompts;
    MainDialog dialog;
    dialog.show();
    QWidget* database = dialog.Layout().Control(MainDialog::kIdDatabase);
    database->setFocus();
    QTest::keyClick(database, Qt::Key_Return);
    QVERIFY(dialog.isVisible());
    QVERIFY(prompts.messages.empty());
    QCOMPARE(dialog.StatusLabel()->text(), QStringLiteral("Not connected."));
    QTest::keyClick(dialog.Layout().Control(MainDialog::kIdLogin), Qt::Key_Escape);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(!dialog.isVisible());
}

void WindowLayout::systemMenuOffersTheAboutBox()
{
    MainDialog dialog;
    dialog.show();
    std::unique_ptr<QMenu> menu = dialog.CreateSystemMenu();
    const QList<QAction*> actions = menu->actions();
    QVERIFY(actions.size() >= 2);
    QVERIFY(actions.at(actions.size() - 2)->isSeparator());
    QCOMPARE(actions.last()->text(), QStringLiteral("&About Tolvane..."));
    QCOMPARE(actions.last()->data().toUInt(), MainDialog::kCommandAbout);

    // The command's lowest four bits do not count.
    QStringList seen;
    auto shown = WhenModal<AboutDialog>([&](AboutDialog& about) {
        seen << about.windowTitle();
        for (const auto& [control, widget] : about.Layout().Controls())
            if (auto* label = qobject_cast<const QLabel*>(widget))
                seen << (control->kind == resources::ControlKind::Icon
                             ? QStringLiteral("icon %1").arg(label->pixmap().isNull() ? "missing"
                                                                                    : "shown")
                             : label->text());
        auto* ok = about.Layout().ControlAs<QPushButton>(resources::kIdOk);
        seen << QString::number(ok->isDefault());
        QTest::keyClick(&about, Qt::Key_Return);
    });
    dialog.OnSysCommand(MainDialog::kCommandAbout | 0x3);
    QVERIFY(*shown);
    QCOMPARE(seen, (QStringList{"About Tolvane", "icon shown", "Tolvane Version 2.01",
                                "--- Software To Simplify The Life ---", "1"}));
    QVERIFY(dialog.isVisible());
}

void WindowLayout::wrapperDialogStartsWithTheSavedCallStyle()
{
    for (const bool byName : {false, true}) {
        WrapperRequest settings;
        settings.m_strProcName = "OrderTotals";
        settings.m_strDestPath = "/srv/out/";
        settings.m_bCallByName = byName;
        WrapperClassDialog dialog;
        dialog.m_pRequest = &settings;
        dialog.show();
        const DialogLayout& layout = dialog.Layout();
        auto* byIndexButton = layout.ControlAs<QRadioButton>(WrapperClassDialog::kIdByIndex);
        auto* byNameButton = layout.ControlAs<QRadioButton>(WrapperClassDialog::kIdByName);
        QCOMPARE(byNameButton->isChecked(), byName);
        QCOMPARE(byIndexButton->isChecked(), !byName);
        QCOMPARE(dialog.focusWidget(), layout.Control(WrapperClassDialog::kIdCancel));
        QCOMPARE(byIndexButton->text(),
                 QStringLiteral("Parameter by Index    (example:   usp.SetParam( "
                                "\"Beginning_Date\", vIn) )"));
        // Only the Destination can be typed or pasted.
        QVERIFY(!layout.ControlAs<QLineEdit>(WrapperClassDialog::kIdDestination)->isReadOnly());
        for (int id : {WrapperClassDialog::kIdClassName, WrapperClassDialog::kIdHeaderFile,
                       WrapperClassDialog::kIdSourceFile})
            QVERIFY(layout.ControlAs<QLineEdit>(id)->isReadOnly());
        // The picture at its own size, under the buttons it shares room with.
        const QLabel* picture = nullptr;
        for (const auto& [control, widget] : layout.Controls())
            if (control->kind == resources::ControlKind::Bitmap)
                picture = qobject_cast<const QLabel*>(widget);
        QVERIFY(picture);
        QCOMPARE(picture->pixmap().size(), QSize(108, 94));
        QWidget* create = layout.Control(WrapperClassDialog::kIdCreateClass);
        QCOMPARE(dialog.childAt(create->geometry().center()), create);
        layout.Control(WrapperClassDialog::kIdClassName)->setFocus();
        for (const QPushButton* button : dialog.findChildren<QPushButton*>())
            QVERIFY2(!button->isDefault(), qPrintable(button->text()));
        // Enter on a field ends nothing: only Create Class accepts.
        QTest::keyClick(layout.Control(WrapperClassDialog::kIdClassName), Qt::Key_Return);
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }
}

TOLVANE_APP_TEST_GROUP(WindowLayout)
#include "WindowLayoutTest.moc"
