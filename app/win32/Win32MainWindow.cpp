#include "app/win32/Win32MainWindow.h"

#include "app/controller/HandlerGuard.h"
#include "app/controller/WindowPlacement.h"
#include "app/win32/ClippedTexts.h"
#include "app/win32/DialogTemplateBuilder.h"
#include "app/win32/Win32WrapperClassDialog.h"
#include "app/win32/WideText.h"
#include "resources/DialogTemplates.h"
#include "resources/ResourceIds.h"

#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace tolvane {

using namespace main_controls;

namespace {

constexpr UINT kRunTasks = WM_APP + 1;
constexpr UINT kProcedureTextChanged = WM_APP + 2;
constexpr int kCopyCommand = 1;
// The system menu's About entry; system commands keep the low four bits free.
constexpr UINT kAboutCommand = 0x0010;

INT_PTR CALLBACK AboutProc(HWND window, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_INITDIALOG)
        return TRUE;
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        EndDialog(window, LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

// The status area below the lists, in dialog units: the window grows by
// its height. Not in the template: the window's own, as in the Qt window.
constexpr int kStatusTop = 236;
constexpr int kStatusHeight = 14;
constexpr int kStatusGrowth = 17;

// The window whose held input the message filter drops (one main window).
Win32MainWindow* g_holding = nullptr;

const char* const kParameterHeadings[] = {"No", "Name", "Direction", "Type", "Size"};
const char* const kResultHeadings[] = {"No", "Name", "Type", "Size"};

std::vector<std::string> Headings(int id)
{
    if (id == kParameterList)
        return {std::begin(kParameterHeadings), std::end(kParameterHeadings)};
    return {std::begin(kResultHeadings), std::end(kResultHeadings)};
}

std::string WindowText(HWND control)
{
    if (!control)
        return {};
    std::vector<wchar_t> text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1);
    const int length = GetWindowTextW(control, text.data(), static_cast<int>(text.size()));
    return Narrow(text.data(), static_cast<std::size_t>(length));
}

// The n-th child in template order (the order the system creates them in).
HWND NthChild(HWND window, int n)
{
    HWND child = GetWindow(window, GW_CHILD);
    for (int i = 0; child && i < n; ++i)
        child = GetWindow(child, GW_HWNDNEXT);
    return child;
}

}  // namespace

Win32MainWindow::Win32MainWindow(std::filesystem::path profileFile)
    : m_profile(std::move(profileFile), "tolvane"), m_controller(*this, &m_profile)
{
}

Win32MainWindow::~Win32MainWindow()
{
    if (m_hook)
        UnhookWindowsHookEx(m_hook);
    if (g_holding == this)
        g_holding = nullptr;
}

void Win32MainWindow::Run()
{
    const int width = resources::MainDialogTemplate().cx;
    const resources::ControlTemplate statusArea[] = {
        {kStatus, resources::ControlKind::Label, "", 5, kStatusTop + 3, width - 75, 8,
         resources::kStyleNoPrefix},
        {kCancel, resources::ControlKind::PushButton, "Cancel", width - 65, kStatusTop, 58,
         kStatusHeight, resources::kStyleDisabled},
    };
    const BuiltTemplate built = BuildDialogTemplate(
        resources::MainDialogTemplate(),
        WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_CENTER,
        statusArea, kStatusGrowth);
    DialogBoxIndirectParamW(GetModuleHandleW(nullptr),
                            reinterpret_cast<LPCDLGTEMPLATEW>(built.words.data()), nullptr,
                            &Win32MainWindow::DialogProc, reinterpret_cast<LPARAM>(this));
}

INT_PTR CALLBACK Win32MainWindow::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(window, DWLP_USER, lParam);
        reinterpret_cast<Win32MainWindow*>(lParam)->m_window = window;
    }
    auto* self = reinterpret_cast<Win32MainWindow*>(GetWindowLongPtrW(window, DWLP_USER));
    return self ? self->Handle(message, wParam, lParam) : FALSE;
}

INT_PTR Win32MainWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        RunHandler("OnInitDialog", [this] { OnInitDialog(); });
        return TRUE;
    case WM_COMMAND:
        OnCommand(LOWORD(wParam), HIWORD(wParam));
        return TRUE;
    case WM_NOTIFY:
        return OnNotify(*reinterpret_cast<NMHDR*>(lParam));
    case WM_CONTEXTMENU: {
        const HWND from = reinterpret_cast<HWND>(wParam);
        for (int id : {kParameterList, kResultList})
            if (from == GetDlgItem(m_window, id)) {
                ShowListMenu(id, lParam);
                return TRUE;
            }
        return FALSE;
    }
    case WM_SIZE:
        HideFinder();
        LayOut();
        return TRUE;
    case WM_MOVE:
        HideFinder();
        return FALSE;
    case WM_GETMINMAXINFO:
        if (m_baseSize.cx > 0) {
            auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
            limits->ptMinTrackSize = {m_baseSize.cx, m_baseSize.cy};
        }
        return TRUE;
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == kAboutCommand) {
            const BuiltTemplate about = BuildDialogTemplate(
                resources::AboutDialogTemplate(), WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER);
            DialogBoxIndirectParamW(GetModuleHandleW(nullptr),
                                    reinterpret_cast<LPCDLGTEMPLATEW>(about.words.data()), m_window,
                                    &AboutProc, 0);
            return TRUE;
        }
        return FALSE;
    case kRunTasks:
        RunPostedTasks();
        return TRUE;
    case kProcedureTextChanged:
        RunHandler("OnProcedureTextChanged", [this] { m_controller.OnProcedureTextChanged(); });
        return TRUE;
    case WM_DESTROY: {
        RunHandler("SavePlacement", [this] {
            WindowPlacement placement = WindowPlacement::Load(m_profile);
            TakeDraggedWidths(kParameterList);
            TakeDraggedWidths(kResultList);
            placement.parameterColumns = m_userWidths[0];
            placement.resultColumns = m_userWidths[1];
            RECT rect{};
            GetWindowRect(m_window, &rect);
            const SIZE size{rect.right - rect.left, rect.bottom - rect.top};
            if (size.cx != m_baseSize.cx || size.cy != m_baseSize.cy) {
                placement.width = size.cx;
                placement.height = size.cy;
            }
            placement.Save(m_profile);
        });
        const std::lock_guard lock(m_tasksMutex);
        m_window = nullptr;  // tasks posted from now on are dropped
        m_tasks.clear();
        return FALSE;
    }
    default:
        return FALSE;
    }
}

void Win32MainWindow::OnInitDialog()
{
    m_icon = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr),
                                           MAKEINTRESOURCEW(resources::kIconMain), IMAGE_ICON, 0,
                                           0, LR_DEFAULTSIZE | LR_SHARED));
    if (m_icon) {
        SendMessageW(m_window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_icon));
        SendMessageW(m_window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_icon));
    }
    WidenClippedTexts(m_window, resources::MainDialogTemplate());
    SetUpStatusTip();
    // Cancel is for the mouse while a call runs (Escape cancels too).
    HWND cancel = GetDlgItem(m_window, kCancel);
    SetWindowLongPtrW(cancel, GWL_STYLE, GetWindowLongPtrW(cancel, GWL_STYLE) & ~WS_TABSTOP);

    RECT window{};
    GetWindowRect(m_window, &window);
    m_baseSize = {window.right - window.left, window.bottom - window.top};
    m_baseRects[0] = ChildRect(m_window, GetDlgItem(m_window, kParameterList));
    m_baseRects[1] = ChildRect(m_window, GetDlgItem(m_window, kResultList));
    m_baseRects[2] = ChildRect(m_window, GetDlgItem(m_window, kStatus));
    m_baseRects[3] = ChildRect(m_window, cancel);
    // The result list's label has no id of its own: found by its place in the template.
    const auto& controls = resources::MainDialogTemplate().controls;
    for (std::size_t at = 0; at < controls.size(); ++at)
        if (std::strcmp(controls[at].text, "Returned Recordset:") == 0)
            m_resultLabel = NthChild(m_window, static_cast<int>(at));
    if (m_resultLabel)
        m_baseRects[4] = ChildRect(m_window, m_resultLabel);

    // The About box from the system menu, as on Linux.
    const std::string about = resources::LoadResourceString(resources::kStringAboutBox);
    if (HMENU menu = GetSystemMenu(m_window, FALSE); menu && !about.empty()) {
        AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        AppendMenuW(menu, MF_STRING, kAboutCommand, Wide(about).c_str());
    }
    SetUpLists();
    SetUpFinder();
    ObserveNames(kDatabase, m_controller.DatabaseNames());
    ObserveNames(kProcedure, m_controller.ProcedureNames());
    m_controller.OnInitDialog();

    const WindowPlacement placement = WindowPlacement::Load(m_profile);
    if (placement.width >= m_baseSize.cx && placement.height >= m_baseSize.cy)
        SetWindowPos(m_window, nullptr, 0, 0, placement.width, placement.height,
                     SWP_NOMOVE | SWP_NOZORDER);
}

void Win32MainWindow::SetUpStatusTip()
{
    // The line shows what fits, cut with an ellipsis; its whole text is the
    // tooltip's, wrapped to the line's width.
    HWND status = GetDlgItem(m_window, kStatus);
    SetWindowLongPtrW(status, GWL_STYLE,
                      GetWindowLongPtrW(status, GWL_STYLE) | SS_NOTIFY | SS_ENDELLIPSIS);
    m_statusTip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                                  WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                                  CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, m_window, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    if (!m_statusTip)
        return;
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = m_window;
    tool.uId = reinterpret_cast<UINT_PTR>(status);
    tool.lpszText = const_cast<wchar_t*>(L"");
    SendMessageW(m_statusTip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    const RECT line = ChildRect(m_window, status);
    SendMessageW(m_statusTip, TTM_SETMAXTIPWIDTH, 0, std::max<LONG>(line.right - line.left, 200));
}

void Win32MainWindow::ShowStatusTip(const std::wstring& text)
{
    if (!m_statusTip)
        return;
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = m_window;
    tool.uId = reinterpret_cast<UINT_PTR>(GetDlgItem(m_window, kStatus));
    tool.lpszText = const_cast<wchar_t*>(text.c_str());
    SendMessageW(m_statusTip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
}

void Win32MainWindow::SetUpLists()
{
    const WindowPlacement placement = WindowPlacement::Load(m_profile);
    m_userWidths[0] = placement.parameterColumns;
    m_userWidths[1] = placement.resultColumns;
    m_userWidths[0].resize(std::size(kParameterHeadings), 0);
    m_userWidths[1].resize(std::size(kResultHeadings), 0);
    for (int id : {kParameterList, kResultList}) {
        HWND list = GetDlgItem(m_window, id);
        ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
        const std::vector<std::string> headings = Headings(id);
        for (std::size_t column = 0; column < headings.size(); ++column) {
            std::wstring heading = Wide(headings[column]);
            LVCOLUMNW entry{};
            entry.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
            entry.pszText = heading.data();
            const int chosen = m_userWidths[id == kParameterList ? 0 : 1][column];
            entry.cx = chosen > 0 ? chosen : column == 0 ? 30 : 80;
            entry.iSubItem = static_cast<int>(column);
            ListView_InsertColumn(list, static_cast<int>(column), &entry);
        }
        ObserveRows(id, Rows(id));
    }
}

RowList& Win32MainWindow::Rows(int id)
{
    // What the list shows, the result list's remarks included.
    if (id == kParameterList)
        return m_controller.ParameterRows();
    return m_controller.ResultShown();
}

void Win32MainWindow::ObserveRows(int id, RowList& rows)
{
    // The lists hold no items of their own: they ask for each cell shown.
    rows.SetObserver([this, id, &rows] {
        HWND list = GetDlgItem(m_window, id);
        ListView_SetItemCountEx(list, rows.GetItemCount(), LVSICF_NOSCROLL);
        InvalidateRect(list, nullptr, FALSE);
    });
}

void Win32MainWindow::FitDropDown(HWND box, const std::vector<std::string>& items)
{
    // The drop-down is as wide as the longest name, never narrower than
    // the box, so no name is cut.
    HDC dc = GetDC(box);
    if (!dc)
        return;
    const HGDIOBJ before =
        SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(box, WM_GETFONT, 0, 0)));
    LONG widest = 0;
    for (const std::string& item : items) {
        const std::wstring text = Wide(item);
        SIZE size{};
        if (GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size))
            widest = std::max(widest, size.cx);
    }
    SelectObject(dc, before);
    ReleaseDC(box, dc);
    const RECT rect = ChildRect(m_window, box);
    const LONG frame = 2 * GetSystemMetrics(SM_CXEDGE) + GetSystemMetrics(SM_CXVSCROLL) + 8;
    SendMessageW(box, CB_SETDROPPEDWIDTH,
                 static_cast<WPARAM>(std::max(rect.right - rect.left, widest + frame)), 0);
}

void Win32MainWindow::ObserveNames(int id, SortedNameList& names)
{
    names.SetObserver([this, id, &names](const SortedNameList::Change& change) {
        HWND box = GetDlgItem(m_window, id);
        if (change.kind == SortedNameList::Change::Reset) {
            SendMessageW(box, WM_SETREDRAW, FALSE, 0);
            const std::string text = WindowText(box);
            SendMessageW(box, CB_RESETCONTENT, 0, 0);
            for (const std::string& item : names.Items())
                SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(item).c_str()));
            SetWindowTextW(box, Wide(text).c_str());
            FitDropDown(box, names.Items());
            SendMessageW(box, WM_SETREDRAW, TRUE, 0);
            InvalidateRect(box, nullptr, TRUE);
        } else {
            SendMessageW(box, CB_INSERTSTRING, static_cast<WPARAM>(change.index),
                         reinterpret_cast<LPARAM>(Wide(names.GetText(change.index)).c_str()));
        }
    });
}

int Win32MainWindow::FocusedControl() const
{
    HWND focus = GetFocus();
    // A combo box's edit field is a child of the box, with a number of its own.
    while (focus && GetParent(focus) != m_window)
        focus = GetParent(focus);
    return focus ? GetDlgCtrlID(focus) : -1;
}

void Win32MainWindow::OnCommand(int id, int notification)
{
    switch (id) {
    case IDCANCEL:  // Exit, Escape, the close box
        RunHandler("OnExit", [this] { m_controller.OnExit(); });
        return;
    case IDOK: {  // Enter with no button focused
        const int focused = FocusedControl();
        RunHandler("OnOK", [this, focused] { m_controller.OnOK(focused); });
        return;
    }
    case kConnect:
        if (notification == BN_CLICKED)
            RunHandler("OnConnectToDb", [this] { m_controller.OnConnectToDb(); });
        return;
    case kCreateWrapper:
        if (notification == BN_CLICKED)
            RunHandler("OnCreateWrapperClass", [this] { m_controller.OnCreateWrapperClass(); });
        return;
    case kCancel:
        if (notification == BN_CLICKED)
            RunHandler("OnCancel", [this] { m_controller.OnCancel(); });
        return;
    case kDatabase:
        if (notification == CBN_SELCHANGE)
            RunHandler("OnSelchangeDatabase", [this] { m_controller.OnSelchangeDatabase(); });
        return;
    case kProcedure:
        if (notification == CBN_SELCHANGE) {
            RunHandler("OnSelchangeProcedure", [this] { m_controller.OnSelchangeProcedure(); });
            // The edit field shows the picked name only after this notification.
            PostMessageW(m_window, kProcedureTextChanged, 0, 0);
        } else if (notification == CBN_EDITCHANGE) {
            RunHandler("OnProcedureTextChanged", [this] { m_controller.OnProcedureTextChanged(); });
            RunHandler("FindProcedures", [this] { FindProcedures(); });
        } else if (notification == CBN_DROPDOWN || notification == CBN_KILLFOCUS) {
            HideFinder();
        }
        return;
    default:
        return;
    }
}

INT_PTR Win32MainWindow::OnNotify(NMHDR& header)
{
    const int id = static_cast<int>(header.idFrom);
    if (id != kParameterList && id != kResultList)
        return FALSE;
    if (header.code == LVN_GETDISPINFOW) {
        auto& info = reinterpret_cast<NMLVDISPINFOW&>(header);
        if ((info.item.mask & LVIF_TEXT) && info.item.pszText && info.item.cchTextMax > 0) {
            const std::wstring text =
                Wide(Rows(id).GetItemText(info.item.iItem, info.item.iSubItem));
            const std::size_t length =
                std::min(text.size(), static_cast<std::size_t>(info.item.cchTextMax - 1));
            std::memcpy(info.item.pszText, text.data(), length * sizeof(wchar_t));
            info.item.pszText[length] = 0;
        }
        return TRUE;
    }
    if (header.code == LVN_KEYDOWN) {
        const auto& key = reinterpret_cast<const NMLVKEYDOWN&>(header);
        if (key.wVKey == 'C' && (GetKeyState(VK_CONTROL) & 0x8000))
            CopyRows(id);
        return TRUE;
    }
    return FALSE;
}

void Win32MainWindow::ShowListMenu(int id, LPARAM at)
{
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, kCopyCommand, L"&Copy\tCtrl+C");
    POINT point{static_cast<short>(LOWORD(at)), static_cast<short>(HIWORD(at))};
    if (at == -1) {  // from the keyboard: at the list's corner
        RECT rect{};
        GetWindowRect(GetDlgItem(m_window, id), &rect);
        point = {rect.left, rect.top};
    }
    const int chosen = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, point.x, point.y, 0,
                                      m_window, nullptr);
    DestroyMenu(menu);
    if (chosen == kCopyCommand)
        RunHandler("CopyRows", [this, id] { CopyRows(id); });
}

void Win32MainWindow::CopyRows(int id)
{
    HWND list = GetDlgItem(m_window, id);
    std::vector<int> rows;
    for (int row = ListView_GetNextItem(list, -1, LVNI_SELECTED); row >= 0;
         row = ListView_GetNextItem(list, row, LVNI_SELECTED))
        rows.push_back(row);
    const std::wstring text = Wide(ListText(Rows(id), Headings(id), rows, "\r\n"));
    if (!OpenClipboard(m_window))
        return;
    EmptyClipboard();
    const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
        std::memcpy(GlobalLock(memory), text.c_str(), bytes);
        GlobalUnlock(memory);
        if (!SetClipboardData(CF_UNICODETEXT, memory))
            GlobalFree(memory);
    }
    CloseClipboard();
}

void Win32MainWindow::SetUpFinder()
{
    m_finder = CreateWindowExW(WS_EX_TOOLWINDOW, WC_LISTBOXW, L"",
                               WS_POPUP | WS_BORDER | WS_VSCROLL | LBS_NOINTEGRALHEIGHT, 0, 0, 0, 0,
                               m_window, nullptr, GetModuleHandleW(nullptr), nullptr);
    SendMessageW(m_finder, WM_SETFONT, SendMessageW(m_window, WM_GETFONT, 0, 0), FALSE);
    SetWindowSubclass(m_finder, &Win32MainWindow::FinderListProc, 1, reinterpret_cast<DWORD_PTR>(this));
    COMBOBOXINFO box{};
    box.cbSize = sizeof(box);
    if (GetComboBoxInfo(GetDlgItem(m_window, kProcedure), &box) && box.hwndItem)
        SetWindowSubclass(box.hwndItem, &Win32MainWindow::FinderEditProc, 1,
                          reinterpret_cast<DWORD_PTR>(this));
}

void Win32MainWindow::FindProcedures()
{
    const std::string typed = ControlText(kProcedure);
    if (typed.empty()) {
        HideFinder();
        return;
    }
    m_found = m_controller.ProcedureMatches(typed);
    if (m_found.empty()) {
        HideFinder();
        return;
    }
    const SortedNameList& names = m_controller.ProcedureNames();
    SendMessageW(m_finder, WM_SETREDRAW, FALSE, 0);
    SendMessageW(m_finder, LB_RESETCONTENT, 0, 0);
    SendMessageW(m_finder, LB_INITSTORAGE, m_found.size(), m_found.size() * 32);
    std::size_t longest = 0;
    int widest = m_found.front();
    for (int item : m_found) {
        const std::string& name = names.Items()[static_cast<std::size_t>(item)];
        SendMessageW(m_finder, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(name).c_str()));
        if (name.size() > longest) {
            longest = name.size();
            widest = item;
        }
    }
    SendMessageW(m_finder, LB_SETCURSEL, 0, 0);
    SendMessageW(m_finder, WM_SETREDRAW, TRUE, 0);
    // As wide as the longest name found, so that none is cut; under the box.
    HDC dc = GetDC(m_finder);
    HGDIOBJ font = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(m_finder, WM_GETFONT, 0, 0)));
    const std::wstring widestText = Wide(names.Items()[static_cast<std::size_t>(widest)]);
    SIZE text{};
    GetTextExtentPoint32W(dc, widestText.c_str(), static_cast<int>(widestText.size()), &text);
    SelectObject(dc, font);
    ReleaseDC(m_finder, dc);
    RECT box{};
    GetWindowRect(GetDlgItem(m_window, kProcedure), &box);
    const int itemHeight = static_cast<int>(SendMessageW(m_finder, LB_GETITEMHEIGHT, 0, 0));
    const int rows = std::min<int>(15, static_cast<int>(m_found.size()));
    const int width = std::max<int>(box.right - box.left,
                                    text.cx + GetSystemMetrics(SM_CXVSCROLL) + 12);
    SetWindowPos(m_finder, HWND_TOP, box.left, box.bottom, width, rows * itemHeight + 4,
                 SWP_NOACTIVATE | SWP_SHOWWINDOW);
    InvalidateRect(m_finder, nullptr, TRUE);
}

void Win32MainWindow::HideFinder()
{
    if (m_finder && IsWindowVisible(m_finder))
        ShowWindow(m_finder, SW_HIDE);
}

void Win32MainWindow::PickFound(int row)
{
    HideFinder();
    if (row < 0 || row >= static_cast<int>(m_found.size()))
        return;
    SelectItem(kProcedure, m_found[static_cast<std::size_t>(row)]);
    // A choice from the list, as if picked from the drop-down.
    RunHandler("OnSelchangeProcedure", [this] { m_controller.OnSelchangeProcedure(); });
}

LRESULT CALLBACK Win32MainWindow::FinderEditProc(HWND window, UINT message, WPARAM wParam,
                                                 LPARAM lParam, UINT_PTR, DWORD_PTR data)
{
    auto* self = reinterpret_cast<Win32MainWindow*>(data);
    const bool shown = IsWindowVisible(self->m_finder) != FALSE;
    if (shown && message == WM_GETDLGCODE && lParam) {
        // While the list is shown, Enter and Escape are the list's, not the dialog's.
        const auto* key = reinterpret_cast<const MSG*>(lParam);
        if (key->message == WM_KEYDOWN && (key->wParam == VK_RETURN || key->wParam == VK_ESCAPE))
            return DLGC_WANTALLKEYS;
    }
    if (shown && message == WM_KEYDOWN) {
        const int current = static_cast<int>(SendMessageW(self->m_finder, LB_GETCURSEL, 0, 0));
        const int count = static_cast<int>(self->m_found.size());
        switch (wParam) {
        case VK_DOWN:
        case VK_UP: {
            const int next = std::clamp(current + (wParam == VK_DOWN ? 1 : -1), 0, count - 1);
            SendMessageW(self->m_finder, LB_SETCURSEL, static_cast<WPARAM>(next), 0);
            return 0;
        }
        case VK_RETURN:
            self->PickFound(current);
            return 0;
        case VK_ESCAPE:
            self->HideFinder();
            return 0;
        default:
            break;
        }
    }
    if (shown && message == WM_CHAR && (wParam == L'\r' || wParam == 0x1B))
        return 0;  // no beep for the keys taken above
    return DefSubclassProc(window, message, wParam, lParam);
}

LRESULT CALLBACK Win32MainWindow::FinderListProc(HWND window, UINT message, WPARAM wParam,
                                                 LPARAM lParam, UINT_PTR, DWORD_PTR data)
{
    auto* self = reinterpret_cast<Win32MainWindow*>(data);
    switch (message) {
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;  // the typing goes on in the box
    case WM_LBUTTONDOWN: {
        const LRESULT hit = SendMessageW(window, LB_ITEMFROMPOINT, 0, lParam);
        if (HIWORD(hit) == 0)
            self->PickFound(LOWORD(hit));
        return 0;
    }
    default:
        return DefSubclassProc(window, message, wParam, lParam);
    }
}

void Win32MainWindow::LayOut()
{
    if (m_baseSize.cx == 0)
        return;
    RECT window{};
    GetWindowRect(m_window, &window);
    const int dx = std::max(0L, window.right - window.left - m_baseSize.cx);
    const int dy = std::max(0L, window.bottom - window.top - m_baseSize.cy);
    const int half = dx / 2;
    auto place = [this](HWND control, RECT rect) {
        MoveWindow(control, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
    };
    RECT rect = m_baseRects[0];
    rect.right += half;
    rect.bottom += dy;
    place(GetDlgItem(m_window, kParameterList), rect);
    rect = m_baseRects[1];
    OffsetRect(&rect, half, 0);
    rect.right += dx - half;
    rect.bottom += dy;
    place(GetDlgItem(m_window, kResultList), rect);
    rect = m_baseRects[2];
    OffsetRect(&rect, 0, dy);
    rect.right += dx;
    place(GetDlgItem(m_window, kStatus), rect);
    rect = m_baseRects[3];
    OffsetRect(&rect, dx, dy);
    place(GetDlgItem(m_window, kCancel), rect);
    if (m_resultLabel) {
        rect = m_baseRects[4];
        OffsetRect(&rect, half, 0);
        place(m_resultLabel, rect);
    }
    InvalidateRect(m_window, nullptr, TRUE);
}

std::string Win32MainWindow::ControlText(int id) const { return WindowText(GetDlgItem(m_window, id)); }

void Win32MainWindow::SetControlText(int id, const std::string& text)
{
    const std::wstring wide = Wide(text);
    SetDlgItemTextW(m_window, id, wide.c_str());
    if (id == kStatus)
        ShowStatusTip(wide);
    if (id == kProcedure)
        PostMessageW(m_window, kProcedureTextChanged, 0, 0);
}

void Win32MainWindow::EnableControl(int id, bool enable)
{
    EnableWindow(GetDlgItem(m_window, id), enable);
}

int Win32MainWindow::SelectedItem(int id) const
{
    return static_cast<int>(SendDlgItemMessageW(m_window, id, CB_GETCURSEL, 0, 0));
}

void Win32MainWindow::SelectItem(int id, int item)
{
    SendDlgItemMessageW(m_window, id, CB_SETCURSEL, static_cast<WPARAM>(item), 0);
    if (id == kProcedure)
        PostMessageW(m_window, kProcedureTextChanged, 0, 0);
}

void Win32MainWindow::ShowMessage(const UserMessage& message)
{
    HWND owner = message.owned ? m_window : nullptr;
    const std::wstring text = Wide(message.text);
    const std::wstring caption = Wide(message.caption);
    if (message.detail.empty()) {
        MessageBoxW(owner, text.c_str(), caption.c_str(), message.style);
        return;
    }
    // The same box, with the detail behind Show Details (a task dialog of
    // the common controls 6 the manifest asks for).
    const std::wstring detail = Wide(message.detail);
    TASKDIALOGCONFIG box{};
    box.cbSize = sizeof(box);
    box.hwndParent = owner;
    box.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION;
    box.dwCommonButtons = TDCBF_OK_BUTTON;
    box.pszWindowTitle = caption.c_str();
    switch (message.style & MB_ICONMASK) {
    case MB_ICONERROR:
        box.pszMainIcon = TD_ERROR_ICON;
        break;
    case MB_ICONWARNING:
        box.pszMainIcon = TD_WARNING_ICON;
        break;
    case MB_ICONINFORMATION:
        box.pszMainIcon = TD_INFORMATION_ICON;
        break;
    default:
        break;
    }
    box.pszContent = text.c_str();
    box.pszExpandedInformation = detail.c_str();
    box.pszCollapsedControlText = L"Show Details...";
    box.pszExpandedControlText = L"Hide Details...";
    if (FAILED(TaskDialogIndirect(&box, nullptr, nullptr, nullptr)))
        MessageBoxW(owner, text.c_str(), caption.c_str(), message.style);
}

bool Win32MainWindow::RunWrapperClassDialog(WrapperRequest& request,
                                            const std::string& loginNote, ExistingFiles& replace)
{
    Win32WrapperClassDialog dialog;
    if (!dialog.Run(m_window, request, loginNote))
        return false;
    replace = dialog.Replace();
    return true;
}

LRESULT CALLBACK Win32MainWindow::HeldInputFilter(int code, WPARAM wParam, LPARAM lParam)
{
    if (code >= 0 && g_holding && g_holding->DropsHeldInput(*reinterpret_cast<const MSG*>(lParam)))
        return 1;
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

bool Win32MainWindow::DropsHeldInput(const MSG& message)
{
    const bool key = message.message >= WM_KEYFIRST && message.message <= WM_KEYLAST;
    const bool mouse = message.message >= WM_MOUSEFIRST && message.message <= WM_MOUSELAST;
    if (!key && !mouse)
        return false;
    if (!message.hwnd || GetAncestor(message.hwnd, GA_ROOT) != m_window)
        return false;  // another window's (a box shown meanwhile)
    if (message.hwnd == GetDlgItem(m_window, kCancel) || message.hwnd == GetDlgItem(m_window, kExit))
        return false;
    // Escape cancels and ends, as Exit does; every other key and click is
    // dropped, not kept for after the call.
    if (message.message == WM_KEYDOWN && message.wParam == VK_ESCAPE)
        return false;
    // Alt+F4 closes the window, as Exit does.
    if (message.message == WM_SYSKEYDOWN && message.wParam == VK_F4)
        return false;
    return true;
}

void Win32MainWindow::HoldInput(bool hold)
{
    if (hold == m_bHolding)
        return;
    m_bHolding = hold;
    if (hold) {
        HideFinder();
        g_holding = this;
        m_hook = SetWindowsHookExW(WH_MSGFILTER, &Win32MainWindow::HeldInputFilter, nullptr,
                                   GetCurrentThreadId());
        SetCursor(LoadCursorW(nullptr, IDC_APPSTARTING));
    } else {
        if (m_hook)
            UnhookWindowsHookEx(m_hook);
        m_hook = nullptr;
        g_holding = nullptr;
        SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    }
}

void Win32MainWindow::MarkListsStale(bool stale)
{
    for (int id : {kParameterList, kResultList}) {
        HWND list = GetDlgItem(m_window, id);
        ListView_SetTextColor(list, GetSysColor(stale ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT));
        InvalidateRect(list, nullptr, TRUE);
    }
}

void Win32MainWindow::TakeDraggedWidths(int id)
{
    // A width that is not the one the window fitted was set by the user.
    HWND view = GetDlgItem(m_window, id);
    const int list = id == kParameterList ? 0 : 1;
    for (std::size_t column = 0; column < m_fittedWidths[list].size(); ++column) {
        const int width = ListView_GetColumnWidth(view, static_cast<int>(column));
        if (width != m_fittedWidths[list][column])
            m_userWidths[list][column] = width;
    }
}

void Win32MainWindow::ListFilled(int id)
{
    HWND list = GetDlgItem(m_window, id);
    // Kept over the next fitting, as the Qt window keeps them.
    TakeDraggedWidths(id);
    if (ListView_GetItemCount(list) == 0)
        return;
    const int columns = static_cast<int>(Headings(id).size());
    // Wide enough for the cells and for the heading, whichever is wider,
    // unless the user gave the column a width.
    const int index = id == kParameterList ? 0 : 1;
    m_fittedWidths[index].assign(static_cast<std::size_t>(columns), 0);
    for (int column = 0; column < columns; ++column) {
        const int chosen = m_userWidths[index][static_cast<std::size_t>(column)];
        if (chosen > 0) {
            ListView_SetColumnWidth(list, column, chosen);
            m_fittedWidths[index][static_cast<std::size_t>(column)] = chosen;
            continue;
        }
        ListView_SetColumnWidth(list, column, LVSCW_AUTOSIZE);
        const int cells = ListView_GetColumnWidth(list, column);
        ListView_SetColumnWidth(list, column, LVSCW_AUTOSIZE_USEHEADER);
        // Some list-views size a heading without its margins.
        const std::wstring heading = Wide(Headings(id)[static_cast<std::size_t>(column)]);
        const int headed = ListView_GetStringWidth(list, heading.c_str()) + 2 * GetSystemMetrics(SM_CXEDGE) + 16;
        const int width = std::max({cells, headed, ListView_GetColumnWidth(list, column)});
        ListView_SetColumnWidth(list, column, width);
        m_fittedWidths[index][static_cast<std::size_t>(column)] = ListView_GetColumnWidth(list, column);
    }
}

void Win32MainWindow::PostToWindow(std::function<void()> task)
{
    const std::lock_guard lock(m_tasksMutex);
    if (!m_window)
        return;
    m_tasks.push_back(std::move(task));
    PostMessageW(m_window, kRunTasks, 0, 0);
}

void Win32MainWindow::RunPostedTasks()
{
    for (;;) {
        std::function<void()> task;
        {
            const std::lock_guard lock(m_tasksMutex);
            if (m_tasks.empty())
                return;
            task = std::move(m_tasks.front());
            m_tasks.pop_front();
        }
        RunHandler("PostToWindow", task);
    }
}

void Win32MainWindow::EndWindow(bool accepted)
{
    EndDialog(m_window, accepted ? IDOK : IDCANCEL);
}

}  // namespace tolvane
