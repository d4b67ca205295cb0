// Takes the documentation's pictures of the windows: the main window
// while a slow server is read, connected to the test endpoint, finding a
// procedure, with a procedure picked, the wrapper-class dialog and the
// About box. Usage: app_screenshots OUTPUT_FOLDER
#include "../AppTestSupport.h"
#include "../EndpointSession.h"

#include "app/qt/AboutDialog.h"
#include "app/qt/WrapperClassDialog.h"
#include "support/TestEndpoint.h"

#include <QApplication>
#include <QCompleter>
#include <QLabel>
#include <QDir>
#include <QAbstractItemView>
#include <QEventLoop>
#include <QPainter>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

using namespace tolvane;
using namespace tolvane::test;

namespace {

void LetViewsSettle()
{
    // Views lay out their rows and scroll bars from a timer.
    QEventLoop settle;
    QTimer::singleShot(200, &settle, &QEventLoop::quit);
    settle.exec();
}

// The window with a popup (an open drop-down list) drawn where it lies over it.
bool SaveWithPopup(QWidget& window, const QString& file, QWidget* popup)
{
    LetViewsSettle();
    QPixmap shot = window.grab();
    if (popup && popup->isVisible()) {
        QPainter painter(&shot);
        painter.drawPixmap(window.mapFromGlobal(popup->mapToGlobal(QPoint(0, 0))), popup->grab());
        painter.end();
    }
    const bool saved = shot.save(file, "PNG");
    std::fprintf(stderr, "%s %s\n", saved ? "wrote" : "could not write", qPrintable(file));
    return saved;
}

bool Save(QWidget& window, const QString& file, QComboBox* openBox = nullptr)
{
    if (!openBox)
        return SaveWithPopup(window, file, nullptr);
    openBox->showPopup();
    const bool saved = SaveWithPopup(window, file, openBox->view()->window());
    openBox->hidePopup();
    return saved;
}

// The window while a server that is slow to answer lists its procedures.
bool SaveBusyWindow(const QString& file)
{
    EndpointOptions slow;
    slow.latencyMs = 120000;
    TestEndpoint endpoint(FixturePath("sales.json"), slow);
    RecordingPrompts prompts;
    MainDialog dialog;
    dialog.show();
    Field(dialog, MainDialog::kIdPassword)->setText(kPassword);
    Button(dialog, MainDialog::kIdConnect)->click();
    if (!QTest::qWaitFor([&] { return dialog.StatusLabel()->text().startsWith("Reading"); }, 60000)) {
        std::fprintf(stderr, "the slow endpoint was not reached\n");
        return false;
    }
    const bool saved = Save(dialog, file);
    dialog.CancelButton()->click();
    return Settle(dialog) && saved;
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: app_screenshots OUTPUT_FOLDER\n");
        return 2;
    }
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + "/.config"));
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, home.path() + "/.config");
    const QString out = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    WriteProfile({{"SelectedDB", "Sales"}, {"UserId", kLogin}, {"DestPath", "/home/user/src/sales/"}});

    bool ok = SaveBusyWindow(out + "/main-window-busy.png");

    TestEndpoint endpoint(FixturePath("sales.json"));
    RecordingPrompts prompts;
    MainDialog dialog;
    dialog.show();

    Field(dialog, MainDialog::kIdPassword)->setText(kPassword);
    Button(dialog, MainDialog::kIdConnect)->click();
    Settle(dialog);
    QComboBox* procedures = Box(dialog, MainDialog::kIdProcedure);
    if (!prompts.messages.empty() || procedures->count() == 0) {
        std::fprintf(stderr, "could not connect to the endpoint\n");
        return 1;
    }
    ok = Save(dialog, out + "/main-window-connected.png", procedures) && ok;

    // Finding by a part of the name: the popup under the box.
    procedures->setFocus();
    QTest::keyClicks(procedures->lineEdit(), "order");
    ok = SaveWithPopup(dialog, out + "/main-window-finder.png", dialog.ProcedureFinder()->popup()) && ok;
    dialog.ProcedureFinder()->popup()->hide();
    procedures->lineEdit()->clear();

    Pick(procedures, "ProductSearch");
    ok = Save(dialog, out + "/main-window-procedure.png") && ok;

    auto shot = WhenModal<WrapperClassDialog>([&](WrapperClassDialog& wrapper) {
        ok = Save(wrapper, out + "/wrapper-dialog.png") && ok;
        wrapper.reject();
    });
    Button(dialog, MainDialog::kIdCreateWrapper)->click();
    Settle(dialog);
    ok = *shot && ok;

    auto about = WhenModal<AboutDialog>([&](AboutDialog& box) {
        ok = Save(box, out + "/about-box.png") && ok;
        box.accept();
    });
    dialog.OnSysCommand(MainDialog::kCommandAbout);
    ok = *about && ok;
    return ok ? 0 : 1;
}
