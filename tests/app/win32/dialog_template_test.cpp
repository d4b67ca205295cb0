// The Windows window's dialogs, built from the templates the Qt window lays
// out too: every control of the table is there with its id, class, text and
// state, in the table's tab order.
#include "app/win32/DialogTemplateBuilder.h"
#include "app/win32/WideText.h"
#include "resources/DialogTemplates.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

namespace tolvane {
namespace {

using resources::ControlKind;

INT_PTR CALLBACK NoHandling(HWND, UINT message, WPARAM, LPARAM)
{
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

std::wstring ClassOf(HWND window)
{
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

std::wstring ExpectedClass(ControlKind kind)
{
    switch (kind) {
    case ControlKind::PushButton:
    case ControlKind::DefaultPushButton:
    case ControlKind::GroupBox:
    case ControlKind::AutoRadio:
        return L"Button";
    case ControlKind::Edit:
        return L"Edit";
    case ControlKind::ComboDropDown:
        return L"ComboBox";
    case ControlKind::ListViewReport:
        return WC_LISTVIEWW;
    default:
        return L"Static";
    }
}

bool TakesFocus(ControlKind kind)
{
    switch (kind) {
    case ControlKind::PushButton:
    case ControlKind::DefaultPushButton:
    case ControlKind::AutoRadio:
    case ControlKind::Edit:
    case ControlKind::ComboDropDown:
    case ControlKind::ListViewReport:
        return true;
    default:
        return false;
    }
}

class DialogTemplate : public testing::TestWithParam<const resources::DialogTemplate& (*)()> {};

TEST_P(DialogTemplate, HasTheTablesControlsInItsOrder)
{
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    const resources::DialogTemplate& table = GetParam()();
    const BuiltTemplate built = BuildDialogTemplate(table, WS_POPUP | WS_CAPTION);
    HWND dialog = CreateDialogIndirectParamW(GetModuleHandleW(nullptr),
                                             reinterpret_cast<LPCDLGTEMPLATEW>(built.words.data()),
                                             nullptr, &NoHandling, 0);
    ASSERT_NE(dialog, nullptr) << GetLastError();
    wchar_t caption[128] = {};
    GetWindowTextW(dialog, caption, 128);
    EXPECT_EQ(Narrow(caption, wcslen(caption)), table.caption);

    // The children in creation order are the table's controls.
    std::vector<HWND> children;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        children.push_back(child);
    ASSERT_EQ(children.size(), table.controls.size());
    std::vector<HWND> focusOrder;
    for (std::size_t at = 0; at < children.size(); ++at) {
        const resources::ControlTemplate& control = table.controls[at];
        HWND child = children[at];
        SCOPED_TRACE(std::to_string(at) + ": " + control.text);
        EXPECT_EQ(static_cast<short>(GetDlgCtrlID(child)), control.id);
        EXPECT_EQ(ClassOf(child), ExpectedClass(control.kind));
        if (control.kind != ControlKind::Icon && control.kind != ControlKind::Bitmap &&
            control.kind != ControlKind::ComboDropDown) {
            wchar_t text[256] = {};
            GetWindowTextW(child, text, 256);
            EXPECT_EQ(Narrow(text, wcslen(text)), control.text);
        }
        const LONG_PTR style = GetWindowLongPtrW(child, GWL_STYLE);
        EXPECT_EQ((style & WS_DISABLED) != 0, (control.style & resources::kStyleDisabled) != 0);
        EXPECT_EQ((style & WS_VISIBLE) != 0, (control.style & resources::kStyleHidden) == 0);
        if (control.kind == ControlKind::Edit)
            EXPECT_EQ((style & ES_PASSWORD) != 0, (control.style & resources::kStylePassword) != 0);
        const bool laterRadio = control.kind == ControlKind::AutoRadio && at > 0 &&
                                table.controls[at - 1].kind == ControlKind::AutoRadio;
        EXPECT_EQ((style & WS_TABSTOP) != 0, TakesFocus(control.kind) && !laterRadio);
        if (TakesFocus(control.kind) && !laterRadio && !(control.style & resources::kStyleDisabled))
            focusOrder.push_back(child);
    }
    // Tab goes through the enabled controls in the table's order, entering
    // the group of radio buttons once.
    std::vector<HWND> tabbed;
    HWND at = GetNextDlgTabItem(dialog, nullptr, FALSE);
    for (std::size_t step = 0; at && step < focusOrder.size(); ++step) {
        tabbed.push_back(at);
        at = GetNextDlgTabItem(dialog, at, FALSE);
        if (at == tabbed.front())
            break;
    }
    const std::vector<HWND>& expected = focusOrder;
    EXPECT_EQ(tabbed, expected);
    DestroyWindow(dialog);
}

INSTANTIATE_TEST_SUITE_P(Dialogs, DialogTemplate,
                         testing::Values(&resources::MainDialogTemplate,
                                         &resources::WrapperClassDialogTemplate,
                                         &resources::AboutDialogTemplate));

}  // namespace
}  // namespace tolvane
