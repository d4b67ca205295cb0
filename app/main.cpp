#include "app/WrapperApp.h"

#include <QApplication>

namespace {

tolvane::WrapperApp theApp;

}  // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    // Closing a message box must not end the program while the main
    // window's run is still to come.
    QApplication::setQuitOnLastWindowClosed(false);
    theApp.InitInstance();
    return 0;
}
