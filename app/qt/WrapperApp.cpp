#include "app/qt/WrapperApp.h"

#include "app/qt/MainDialog.h"

namespace tolvane {

bool WrapperApp::InitInstance()
{
    MainDialog dialog;
    dialog.exec();  // accepted or cancelled, the program ends alike
    return false;
}

}  // namespace tolvane
