#include "app/win32/Win32MainWindow.h"
#include "app/win32/WindowsProfile.h"
#include "database/CommandCancel.h"
#include "platform/CoreDumps.h"

#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    // The window may hold a password from here on.
    tolvane::KeepPasswordsOutOfCoreFiles();
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    // The folder chooser needs COM on this thread.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    {
        tolvane::Win32MainWindow window(tolvane::WindowsProfileFile(L"tolvane"));
        window.Run();
    }
    // The profile is saved.
    tolvane::EndAtOnceWhileLoginsRun(0);
    CoUninitialize();
    return 0;
}
