#include "app/qt/CommandLine.h"
#include "app/qt/StopRequestExit.h"
#include "app/qt/WrapperApp.h"
#include "database/CommandCancel.h"
#include "platform/CoreDumps.h"

#include <QApplication>

#include <cstdio>

namespace {

tolvane::WrapperApp theApp;

}  // namespace

int main(int argc, char* argv[])
{
    if (const auto information = tolvane::InformationRequested(argc, argv)) {
        std::fputs(information->c_str(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    // The window may hold a password from here on.
    tolvane::KeepPasswordsOutOfCoreFiles();
    QApplication application(argc, argv);
    const tolvane::StopRequestExit stopRequests;
    // Closing a message box must not end the program while the main
    // window's run is still to come.
    QApplication::setQuitOnLastWindowClosed(false);
    theApp.InitInstance();
    const int exitCode = tolvane::StopRequestExit::ExitCode(0);
    // The profile is saved.
    tolvane::EndAtOnceWhileLoginsRun(exitCode);
    return exitCode;
}
