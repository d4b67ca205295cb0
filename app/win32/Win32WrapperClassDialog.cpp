#include "app/win32/Win32WrapperClassDialog.h"

#include "app/win32/ClippedTexts.h"
#include "app/win32/DialogTemplateBuilder.h"
#include "app/controller/HandlerGuard.h"
#include "app/win32/WideText.h"
#include "resources/DialogTemplates.h"

#include <shlobj.h>

#include <vector>

namespace tolvane {

using namespace wrapper_controls;

namespace {

std::string KnownFolder(int folder)
{
    wchar_t path[MAX_PATH] = {};
    if (SHGetFolderPathW(nullptr, folder, nullptr, SHGFP_TYPE_CURRENT, path) != S_OK)
        return {};
    if (GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES)
        return {};
    return Narrow(path, wcslen(path));
}

std::string CurrentFolder()
{
    std::vector<wchar_t> path(GetCurrentDirectoryW(0, nullptr) + 1);
    const DWORD length = GetCurrentDirectoryW(static_cast<DWORD>(path.size()), path.data());
    return Narrow(path.data(), length);
}

int CALLBACK StartAt(HWND window, UINT message, LPARAM, LPARAM data)
{
    if (message == BFFM_INITIALIZED)
        SendMessageW(window, BFFM_SETSELECTIONW, TRUE, data);
    return 0;
}

}  // namespace

bool Win32WrapperClassDialog::Run(HWND owner, WrapperRequest& request,
                                  const std::string& loginNote)
{
    m_controller.m_pRequest = &request;
    m_controller.m_strLoginNote = loginNote;
    const BuiltTemplate built = BuildDialogTemplate(
        resources::WrapperClassDialogTemplate(),
        WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER);
    const INT_PTR result = DialogBoxIndirectParamW(
        GetModuleHandleW(nullptr), reinterpret_cast<LPCDLGTEMPLATEW>(built.words.data()), owner,
        &Win32WrapperClassDialog::DialogProc, reinterpret_cast<LPARAM>(this));
    return result == IDOK;
}

INT_PTR CALLBACK Win32WrapperClassDialog::DialogProc(HWND window, UINT message, WPARAM wParam,
                                                     LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(window, DWLP_USER, lParam);
        reinterpret_cast<Win32WrapperClassDialog*>(lParam)->m_window = window;
    }
    auto* dialog = reinterpret_cast<Win32WrapperClassDialog*>(GetWindowLongPtrW(window, DWLP_USER));
    return dialog ? dialog->Handle(message, wParam, lParam) : FALSE;
}

INT_PTR Win32WrapperClassDialog::Handle(UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        WidenClippedTexts(m_window, resources::WrapperClassDialogTemplate());
        RunHandler("OnInitDialog", [this] { m_controller.OnInitDialog(); });
        return TRUE;
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        if (HIWORD(wParam) != BN_CLICKED)
            return FALSE;
        switch (id) {
        case IDCANCEL:
            EndDialog(false);
            return TRUE;
        case IDOK:
            return TRUE;  // only Create Class accepts
        case kChangePath:
            RunHandler("OnChangePath", [this] { m_controller.OnChangePath(); });
            return TRUE;
        case kCreateClass:
            RunHandler("OnCreateClass", [this] { m_controller.OnCreateClass(); });
            return TRUE;
        case kByIndex:
        case kByName:
            RunHandler("OnCallStyle", [this, id] { m_controller.OnCallStyle(id); });
            return TRUE;
        default:
            return FALSE;
        }
    }
    default:
        return FALSE;
    }
}

std::string Win32WrapperClassDialog::ControlText(int id) const
{
    HWND control = GetDlgItem(m_window, id);
    if (!control)
        return {};
    std::vector<wchar_t> text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1);
    const int length = GetWindowTextW(control, text.data(), static_cast<int>(text.size()));
    return Narrow(text.data(), static_cast<std::size_t>(length));
}

void Win32WrapperClassDialog::SetControlText(int id, const std::string& text)
{
    SetDlgItemTextW(m_window, id, Wide(text).c_str());
}

void Win32WrapperClassDialog::CheckButton(int id) { CheckDlgButton(m_window, id, BST_CHECKED); }

bool Win32WrapperClassDialog::AskYesNo(const std::string& caption, const std::string& text,
                                       unsigned style)
{
    return MessageBoxW(m_window, Wide(text).c_str(), Wide(caption).c_str(), style) == IDYES;
}

void Win32WrapperClassDialog::ShowMessage(const std::string& caption, const std::string& text,
                                          unsigned style)
{
    MessageBoxW(m_window, Wide(text).c_str(), Wide(caption).c_str(), style | MB_OK);
}

std::optional<std::string> Win32WrapperClassDialog::ChooseFolder(const std::string& title,
                                                                 const std::string& startFolder)
{
    const std::wstring wideTitle = Wide(title);
    const std::wstring start = Wide(startFolder);
    BROWSEINFOW browse{};
    browse.hwndOwner = m_window;
    browse.lpszTitle = wideTitle.c_str();
    browse.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    browse.lpfn = &StartAt;
    browse.lParam = reinterpret_cast<LPARAM>(start.c_str());
    PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&browse);
    if (!chosen)
        return std::nullopt;
    wchar_t path[MAX_PATH] = {};
    const bool ok = SHGetPathFromIDListW(chosen, path);
    CoTaskMemFree(chosen);
    if (!ok)
        return std::nullopt;
    return Narrow(path, wcslen(path));
}

std::string Win32WrapperClassDialog::StartFolder() const
{
    std::string desktop = KnownFolder(CSIDL_DESKTOPDIRECTORY);
    return desktop.empty() ? KnownFolder(CSIDL_PROFILE) : desktop;
}

std::string Win32WrapperClassDialog::DefaultFolder() const
{
    std::string documents = KnownFolder(CSIDL_PERSONAL);
    return documents.empty() ? CurrentFolder() : documents;
}

void Win32WrapperClassDialog::EndDialog(bool accepted)
{
    ::EndDialog(m_window, accepted ? IDOK : IDCANCEL);
}

}  // namespace tolvane
