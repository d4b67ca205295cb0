// Drives tolvane.exe as a user would, through its controls found by id:
// a wrong password, then Connect To DB, a procedure picked, and a wrapper
// created in both call styles with an overwrite answered No, then Yes. The
// files of each creation are copied aside for the harness to compare with
// tolvane-gen.exe's. Every wait is for the window's own state, with a
// generous limit. Prints "FAIL: ..." per failed check; exits 1 if any.
//
//   window_driver.exe TOLVANE_EXE DSN LOGIN PASSWORD WRONG_PASSWORD PROCEDURE OUT_DIR COPY_DIR
//   window_driver.exe --failures TOLVANE_EXE DSN LOGIN PASSWORD DOWN_DSN PROCEDURE UNWRITABLE_DIR STUCK_DSN
// The second runs into the other error boxes (a server that is down, a
// destination that cannot be written) and cancels a connect to a server
// that never answers, typing meanwhile.
#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>

#include <chrono>
#include <cstdlib>
#include <cwctype>
#include <cstdio>
#include <functional>
#include <fstream>
#include <iterator>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr auto kLimit = std::chrono::seconds(90);
int g_failures = 0;
DWORD g_process = 0;
HANDLE g_processHandle = nullptr;

std::string Utf8(const std::wstring& text)
{
    if (text.empty())
        return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size,
                        nullptr, nullptr);
    return out;
}

void Note(const std::string& text) { std::printf("   %s\n", text.c_str()); std::fflush(stdout); }

void Check(bool ok, const std::string& what)
{
    if (!ok) {
        std::printf("FAIL: %s\n", what.c_str());
        std::fflush(stdout);
        ++g_failures;
    }
}

// Waits until `ready` gives a window (or true); ends the run when it never does.
template <class Found>
Found WaitFor(const std::string& what, const std::function<Found()>& ready)
{
    const auto until = std::chrono::steady_clock::now() + kLimit;
    while (std::chrono::steady_clock::now() < until) {
        if (Found found = ready())
            return found;
        if (WaitForSingleObject(g_processHandle, 0) == WAIT_OBJECT_0) {
            DWORD code = 0;
            GetExitCodeProcess(g_processHandle, &code);
            std::printf("FAIL: tolvane.exe ended (exit %lu) while waiting for %s\n", code, what.c_str());
            std::exit(1);
        }
        Sleep(50);
    }
    std::printf("FAIL: no %s within %lld s\n", what.c_str(),
                static_cast<long long>(kLimit.count()));
    TerminateProcess(g_processHandle, 1);
    std::exit(1);
}

std::wstring Text(HWND window)
{
    const LRESULT length = SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    text.resize(wcslen(text.c_str()));
    return text;
}

std::wstring ClassOf(HWND window)
{
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

// The program's visible dialogs and boxes (top-level windows of class #32770).
std::vector<HWND> Dialogs()
{
    std::vector<HWND> found;
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            DWORD process = 0;
            GetWindowThreadProcessId(window, &process);
            if (process == g_process && IsWindowVisible(window) && ClassOf(window) == L"#32770")
                reinterpret_cast<std::vector<HWND>*>(data)->push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

HWND DialogCaptioned(const std::wstring& caption)
{
    for (HWND window : Dialogs())
        if (Text(window) == caption)
            return window;
    return nullptr;
}

HWND WaitForDialog(const std::wstring& caption)
{
    return WaitFor<HWND>("a window captioned \"" + Utf8(caption) + "\"",
                         [&caption] { return DialogCaptioned(caption); });
}

void WaitGone(HWND window, const std::string& what)
{
    WaitFor<bool>(what + " closed", [window] { return !IsWindow(window) || !IsWindowVisible(window); });
}

// A message box's text: its static controls with text.
std::wstring BoxText(HWND box)
{
    std::wstring text;
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (ClassOf(child) == L"Static")
            text += Text(child);
    return text;
}

// Posted, not sent: the click may open a modal box, which a sent message would wait for.
void Click(HWND button) { PostMessageW(button, BM_CLICK, 0, 0); }

void SetText(HWND control, const std::wstring& text)
{
    SendMessageW(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

// The rows of a list-view in report mode, cells joined by tabs; read through
// memory in the program's process, where the control writes the text.
std::vector<std::wstring> ListRows(HWND list, int columns)
{
    std::vector<std::wstring> rows;
    const int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    constexpr int kChars = 512;
    void* remote = VirtualAllocEx(g_processHandle, nullptr, sizeof(LVITEMW) + kChars * sizeof(wchar_t),
                                  MEM_COMMIT, PAGE_READWRITE);
    if (!remote)
        return rows;
    auto* remoteText = reinterpret_cast<wchar_t*>(static_cast<char*>(remote) + sizeof(LVITEMW));
    for (int row = 0; row < count; ++row) {
        std::wstring line;
        for (int column = 0; column < columns; ++column) {
            LVITEMW item{};
            item.iSubItem = column;
            item.pszText = remoteText;
            item.cchTextMax = kChars;
            WriteProcessMemory(g_processHandle, remote, &item, sizeof(item), nullptr);
            const LRESULT length = SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(remote));
            std::wstring cell(static_cast<std::size_t>(length), L'\0');
            ReadProcessMemory(g_processHandle, remoteText, cell.data(), cell.size() * sizeof(wchar_t), nullptr);
            line += (column > 0 ? L"\t" : L"") + cell;
        }
        rows.push_back(line);
    }
    VirtualFreeEx(g_processHandle, remote, 0, MEM_RELEASE);
    return rows;
}

std::string ReadFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void CopyFolder(const std::filesystem::path& from, const std::filesystem::path& to)
{
    std::filesystem::create_directories(to);
    for (const auto& entry : std::filesystem::directory_iterator(from))
        std::filesystem::copy_file(entry.path(), to / entry.path().filename(),
                                   std::filesystem::copy_options::overwrite_existing);
}

// Answers the box captioned so with the button, after checking its text holds `expected`.
std::wstring Answer(const std::wstring& caption, int button, const std::wstring& expected)
{
    HWND box = WaitForDialog(caption);
    const std::wstring text = BoxText(box);
    Check(text.find(expected) != std::wstring::npos,
          "box \"" + Utf8(caption) + "\" says \"" + Utf8(text) + "\", not \"" + Utf8(expected) + "\"");
    Click(GetDlgItem(box, button));
    WaitGone(box, "the box \"" + Utf8(caption) + "\"");
    return text;
}

std::filesystem::path KnownFolder(int folder)
{
    wchar_t path[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, folder, nullptr, SHGFP_TYPE_CURRENT, path);
    return path;
}

// With TOLVANE_SCREENSHOTS naming a folder: the window as the screen shows
// it, as NAME.bmp there (scripts/screenshots makes the pictures in docs/).
void Shoot(HWND window, const wchar_t* name)
{
    wchar_t folder[MAX_PATH] = {};
    if (GetEnvironmentVariableW(L"TOLVANE_SCREENSHOTS", folder, MAX_PATH) == 0)
        return;
    SetForegroundWindow(window);
    RedrawWindow(window, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    // Once the window's thread answers, what it was asked to paint is painted.
    DWORD_PTR answer = 0;
    SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 30000, &answer);
    RECT rect{};
    GetWindowRect(window, &rect);
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
    SelectObject(memory, old);
    BITMAPINFOHEADER info{};
    info.biSize = sizeof(info);
    info.biWidth = width;
    info.biHeight = height;
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biCompression = BI_RGB;
    const int stride = (width * 3 + 3) & ~3;
    std::vector<char> pixels(static_cast<std::size_t>(stride) * height);
    GetDIBits(memory, bitmap, 0, height, pixels.data(), reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
    BITMAPFILEHEADER header{};
    header.bfType = 0x4D42;
    header.bfOffBits = sizeof(header) + sizeof(info);
    header.bfSize = header.bfOffBits + static_cast<DWORD>(pixels.size());
    std::ofstream file(std::filesystem::path(folder) / (std::wstring(name) + L".bmp"), std::ios::binary);
    file.write(reinterpret_cast<const char*>(&header), sizeof(header));
    file.write(reinterpret_cast<const char*>(&info), sizeof(info));
    file.write(pixels.data(), static_cast<std::streamsize>(pixels.size()));
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
}

// Create Wrapper Class in the call style given by the radio button.
HWND OpenWrapperDialog(HWND main, int callStyle, const std::wstring& destination)
{
    Click(GetDlgItem(main, 1005));
    HWND dialog = WaitForDialog(L"Create Wrapper Class");
    Check(Text(GetDlgItem(dialog, 1010)) == destination,
          "the destination shown is " + Utf8(Text(GetDlgItem(dialog, 1010))));
    Click(GetDlgItem(dialog, callStyle));
    WaitFor<bool>("the call style checked", [dialog, callStyle] {
        return SendMessageW(GetDlgItem(dialog, callStyle), BM_GETCHECK, 0, 0) == BST_CHECKED;
    });
    return dialog;
}

void WriteEarlierProfile(const std::wstring& destination)
{
    // An earlier version's profile in the Windows folder: read once, as the new one is missing.
    wchar_t windowsFolder[MAX_PATH] = {};
    GetWindowsDirectoryW(windowsFolder, MAX_PATH);
    std::filesystem::remove(KnownFolder(CSIDL_APPDATA) / L"Tolvane" / L"tolvane.ini");
    std::ofstream file(std::filesystem::path(windowsFolder) / L"tolvane.ini", std::ios::binary);
    file << "[tolvane]\r\nDestPath=" << Utf8(destination) << "\r\nCallByName=0\r\n";
}

void Start(const std::wstring& program)
{
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION started{};
    std::wstring command = L"\"" + program + L"\"";
    if (!CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &started)) {
        std::printf("FAIL: tolvane.exe did not start (%lu)\n", GetLastError());
        std::exit(1);
    }
    g_process = started.dwProcessId;
    g_processHandle = started.hProcess;
}

void Connect(HWND main, const std::wstring& dsn, const std::wstring& login, const std::wstring& password)
{
    SetText(GetDlgItem(main, 1000), dsn);
    SetText(GetDlgItem(main, 1001), login);
    SetText(GetDlgItem(main, 1002), password);
    Click(GetDlgItem(main, 1003));
}

// Enter in a field of the main window, as the keyboard gives it.
void PressEnterIn(HWND main, HWND field)
{
    PostMessageW(main, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(field), TRUE);
    PostMessageW(field, WM_KEYDOWN, VK_RETURN, 1);
    PostMessageW(field, WM_KEYUP, VK_RETURN, 0xC0000001);
}

void WaitConnected(HWND main)
{
    HWND procedures = GetDlgItem(main, 1004);
    WaitFor<bool>("the procedure list", [procedures] {
        return IsWindowEnabled(procedures) && SendMessageW(procedures, CB_GETCOUNT, 0, 0) > 0;
    });
    WaitFor<bool>("the connect to end", [main] {
        return IsWindowEnabled(GetDlgItem(main, 1003)) && !IsWindowEnabled(GetDlgItem(main, 1101));
    });
}

// Picks the procedure, as from the drop-down, and waits for its description.
void Pick(HWND main, const std::wstring& procedure)
{
    HWND procedures = GetDlgItem(main, 1004);
    const LRESULT item = SendMessageW(procedures, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                      reinterpret_cast<LPARAM>(procedure.c_str()));
    Check(item >= 0, Utf8(procedure) + " is not listed");
    SendMessageW(procedures, CB_SETCURSEL, static_cast<WPARAM>(item), 0);
    PostMessageW(main, WM_COMMAND, MAKEWPARAM(1004, CBN_SELCHANGE), reinterpret_cast<LPARAM>(procedures));
    HWND parameters = GetDlgItem(main, 1006);
    WaitFor<bool>("the parameters listed", [parameters, main] {
        return SendMessageW(parameters, LVM_GETITEMCOUNT, 0, 0) > 0 &&
               !IsWindowEnabled(GetDlgItem(main, 1101));
    });
}

// The finder's list: a visible top-level list box of the program.
HWND Finder()
{
    HWND found = nullptr;
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            DWORD process = 0;
            GetWindowThreadProcessId(window, &process);
            if (process == g_process && IsWindowVisible(window) && ClassOf(window) == L"ListBox") {
                *reinterpret_cast<HWND*>(data) = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

std::vector<std::wstring> Strings(HWND window, UINT count, UINT length, UINT get)
{
    std::vector<std::wstring> strings;
    const LRESULT items = SendMessageW(window, count, 0, 0);
    for (LRESULT item = 0; item < items; ++item) {
        std::wstring text(static_cast<std::size_t>(SendMessageW(window, length, item, 0)) + 1, L'\0');
        SendMessageW(window, get, item, reinterpret_cast<LPARAM>(text.data()));
        text.resize(wcslen(text.c_str()));
        strings.push_back(text);
    }
    return strings;
}

std::wstring Lower(std::wstring text)
{
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(towlower(c));
    return text;
}

// Types into the procedure box: the finder lists the names that contain the
// text, letter case ignored; Down and Enter pick the second of them.
void Find(HWND main, const std::wstring& typed)
{
    HWND box = GetDlgItem(main, 1004);
    HWND edit = FindWindowExW(box, nullptr, L"Edit", nullptr);
    SetText(box, L"");
    for (wchar_t key : typed)
        PostMessageW(edit, WM_CHAR, key, 1);
    std::vector<std::wstring> expected;
    for (const std::wstring& name : Strings(box, CB_GETCOUNT, CB_GETLBTEXTLEN, CB_GETLBTEXT))
        if (Lower(name).find(Lower(typed)) != std::wstring::npos)
            expected.push_back(name);
    Check(expected.size() >= 2, "fewer than two names contain " + Utf8(typed));
    HWND finder = WaitFor<HWND>("the finder", [&expected] {
        HWND list = Finder();
        return list && SendMessageW(list, LB_GETCOUNT, 0, 0) == static_cast<LRESULT>(expected.size()) ? list : nullptr;
    });
    WaitFor<bool>("the whole text typed", [box, &typed] { return Text(box) == typed; });
    const std::vector<std::wstring> found = Strings(finder, LB_GETCOUNT, LB_GETTEXTLEN, LB_GETTEXT);
    Check(found == expected, "the finder lists other names for " + Utf8(typed));
    RECT boxRect{}, listRect{};
    GetWindowRect(box, &boxRect);
    GetWindowRect(finder, &listRect);
    Check(listRect.top >= boxRect.bottom - 2 && listRect.right - listRect.left >= boxRect.right - boxRect.left,
          "the finder is not under the box, as wide as it");
    std::wstring shown;
    for (const std::wstring& name : found)
        shown += name + L" ";
    Note("finder for " + Utf8(typed) + ": " + Utf8(shown));
    PostMessageW(edit, WM_KEYDOWN, VK_DOWN, 1);
    PostMessageW(edit, WM_KEYDOWN, VK_RETURN, 1);
    WaitFor<bool>("the found name picked", [box, &found, finder] {
        return Text(box) == found[1] && !IsWindowVisible(finder);
    });
    WaitFor<bool>("its parameters listed", [main] {
        return SendMessageW(GetDlgItem(main, 1006), LVM_GETITEMCOUNT, 0, 0) > 0 &&
               !IsWindowEnabled(GetDlgItem(main, 1101));
    });
    Check(SendMessageW(box, CB_GETCURSEL, 0, 0) ==
              SendMessageW(box, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(found[1].c_str())),
          "the picked name is not the box's current item");
}

void EndByExit(HWND main)
{
    Click(GetDlgItem(main, 2));
    Check(WaitForSingleObject(g_processHandle, 90000) == WAIT_OBJECT_0, "tolvane.exe did not end on Exit");
    DWORD code = 1;
    GetExitCodeProcess(g_processHandle, &code);
    Check(code == 0, "tolvane.exe ended with " + std::to_string(code));
}

// A server that does not answer, and a destination that cannot be written.
int Failures(wchar_t** argv)
{
    const std::wstring program = argv[2], dsn = argv[3], login = argv[4], password = argv[5],
                       down = argv[6], procedure = argv[7], stuck = argv[9];
    const std::wstring destination = std::wstring(argv[8]) + L"\\";
    WriteEarlierProfile(destination);
    Start(program);
    HWND main = WaitForDialog(L"Tolvane");

    Connect(main, down, login, password);
    const std::wstring error = Answer(L"CADODatabase", IDOK, L"Error opening DB: the server did not answer\n");
    Check(error.find(L"Data Source=" + down) != std::wstring::npos, "the error box does not name " + Utf8(down));
    Check(error.find(password) == std::wstring::npos, "the error box shows the password");
    Note("server down: " + Utf8(error.substr(0, error.find(L'\n'))));
    Check(!IsWindowEnabled(GetDlgItem(main, 1004)), "the procedure box is enabled after a failed connect");

    // A server that never answers: the window says what it does, takes no
    // typing meanwhile, and Cancel ends the call.
    Connect(main, stuck, login, password);
    HWND cancel = GetDlgItem(main, 1101);
    WaitFor<bool>("Cancel during the connect", [cancel] { return IsWindowEnabled(cancel) != FALSE; });
    const std::wstring connecting = Text(GetDlgItem(main, 1100));
    Check(connecting.find(L"Connecting to " + stuck) == 0, "the status line says " + Utf8(connecting));
    HWND loginField = GetDlgItem(main, 1001);
    for (wchar_t key : std::wstring(L"XYZ"))
        PostMessageW(loginField, WM_CHAR, key, 1);
    Click(cancel);
    WaitFor<bool>("the connect cancelled", [main, cancel] {
        return !IsWindowEnabled(cancel) && IsWindowEnabled(GetDlgItem(main, 1003));
    });
    Check(Text(loginField) == login, "typing during the call reached Login ID: " + Utf8(Text(loginField)));
    const std::wstring cancelled = Text(GetDlgItem(main, 1100));
    Check(cancelled.find(L"cancelled") != std::wstring::npos, "after Cancel the status line says " + Utf8(cancelled));
    Check(Dialogs().size() == 1, "a box was shown for the cancelled connect");
    Note("cancelled: " + Utf8(cancelled));

    Connect(main, dsn, login, password);
    WaitConnected(main);
    Pick(main, procedure);
    HWND dialog = OpenWrapperDialog(main, 1008, destination);
    Click(GetDlgItem(dialog, 1005));
    // Checked at Create Class: a failure is never captioned as a success,
    // says why, and the dialog stays open to be mended.
    const std::wstring report = Answer(L"Wrapper Class not created", IDOK, L"could not be created");
    Note("unwritable folder: " + Utf8(report));
    Check(IsWindowVisible(dialog) != FALSE, "the dialog ended although its Destination is not a folder");
    Click(GetDlgItem(dialog, IDCANCEL));
    WaitGone(dialog, "Create Wrapper Class");
    EndByExit(main);
    const std::string saved = ReadFile(KnownFolder(CSIDL_APPDATA) / L"Tolvane" / L"tolvane.ini");
    Check(saved.find(Utf8(password)) == std::string::npos, "the profile holds the password");
    return g_failures == 0 ? 0 : 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc == 10 && std::wstring(argv[1]) == L"--failures")
        return Failures(argv);
    if (argc != 9) {
        std::fputs("usage: window_driver TOLVANE_EXE DSN LOGIN PASSWORD WRONG_PASSWORD PROCEDURE OUT_DIR COPY_DIR\n", stderr);
        return 2;
    }
    const std::wstring program = argv[1], dsn = argv[2], login = argv[3], password = argv[4],
                       wrongPassword = argv[5], procedure = argv[6];
    const std::filesystem::path out = argv[7], copies = argv[8];
    const std::wstring destination = out.wstring() + L"\\";

    const std::filesystem::path profile = KnownFolder(CSIDL_APPDATA) / L"Tolvane" / L"tolvane.ini";
    WriteEarlierProfile(destination);
    Start(program);

    HWND main = WaitForDialog(L"Tolvane");
    Note("the window is up");
    struct Expected {
        int id;
        const wchar_t* text;
        bool enabled;
    };
    // Create Wrapper Class waits for a connection.
    for (const Expected& control : {Expected{2, L"Exit", true}, Expected{1003, L"Connect To DB", true},
                                    Expected{1005, L"Create Wrapper Class ...", false},
                                    Expected{1004, L"", false}}) {
        HWND window = GetDlgItem(main, control.id);
        Check(window != nullptr, "no control " + std::to_string(control.id));
        Check(Text(window) == control.text, "control " + std::to_string(control.id) + " says " + Utf8(Text(window)));
        Check(bool(IsWindowEnabled(window)) == control.enabled, "control " + std::to_string(control.id) + " enabled state");
    }

    // As template 102 has it: no minimise box.
    Check((GetWindowLongPtrW(main, GWL_STYLE) & WS_MINIMIZEBOX) == 0, "the window has a minimise box");

    // A wrong password, Enter in the Password field: the connection error box, the password masked.
    SetText(GetDlgItem(main, 1000), dsn);
    SetText(GetDlgItem(main, 1001), login);
    SetText(GetDlgItem(main, 1002), wrongPassword);
    PressEnterIn(main, GetDlgItem(main, 1002));
    const std::wstring error = Answer(L"CADODatabase", IDOK,
                                      L"Error opening DB: login refused (wrong login or password, or no access)\n");
    Check(error.find(L"PWD      = *****") != std::wstring::npos, "the error box does not mask the password");
    Check(error.find(wrongPassword) == std::wstring::npos, "the error box shows the password");
    Note("wrong password: " + Utf8(error.substr(0, error.find(L'\n'))));
    Check(!IsWindowEnabled(GetDlgItem(main, 1004)), "the procedure box is enabled after a failed connect");

    // Enter in Login ID connects too.
    SetText(GetDlgItem(main, 1002), password);
    PressEnterIn(main, GetDlgItem(main, 1001));
    WaitConnected(main);
    Check(IsWindowEnabled(GetDlgItem(main, 1005)) != FALSE, "Create Wrapper Class is disabled while connected");
    HWND procedures = GetDlgItem(main, 1004);
    Note("connected: " + std::to_string(SendMessageW(procedures, CB_GETCOUNT, 0, 0)) + " procedures; status: " +
         Utf8(Text(GetDlgItem(main, 1100))));
    Find(main, L"ORDER");
    HWND parameters = GetDlgItem(main, 1006);

    // A dragged column keeps its width over the next pick. Enter in the
    // Stored Procedure box picks the first name found, or does nothing
    // when none is; the window stays.
    SendMessageW(parameters, LVM_SETCOLUMNWIDTH, 1, 222);
    HWND box = GetDlgItem(main, 1004);
    HWND boxEdit = FindWindowExW(box, nullptr, L"Edit", nullptr);
    SetText(box, L"zzz");
    PressEnterIn(main, boxEdit);
    SetText(box, L"listregi");
    PressEnterIn(main, boxEdit);
    WaitFor<bool>("ListRegions picked by Enter", [main, box] {
        return Text(box) == L"ListRegions" && !IsWindowEnabled(GetDlgItem(main, 1101)) &&
               Text(GetDlgItem(main, 1100)).find(L"ListRegions:") != std::wstring::npos;
    });
    PressEnterIn(main, boxEdit);  // picked already: nothing
    Check(SendMessageW(parameters, LVM_GETCOLUMNWIDTH, 1, 0) == 222, "the dragged column width is lost at the next pick");
    Pick(main, procedure);
    Check(SendMessageW(parameters, LVM_GETCOLUMNWIDTH, 1, 0) == 222, "the dragged column width is lost at the next pick");
    for (const std::wstring& row : ListRows(parameters, 5))
        Note("parameter: " + Utf8(row));
    for (const std::wstring& row : ListRows(GetDlgItem(main, 1007), 4))
        Note("result: " + Utf8(row));
    Check(ListRows(parameters, 5).front().starts_with(L"0\t"), "the first parameter row is not numbered 0");
    Shoot(main, L"windows-main-window");

    // By index: written, reported. The Destination typed, without its
    // separator; the note names the login that connected.
    HWND dialog = OpenWrapperDialog(main, 1008, destination);
    Check(Text(GetDlgItem(dialog, 1011)) == L"Connect in the files: login " + login + L".",
          "the login note says " + Utf8(Text(GetDlgItem(dialog, 1011))));
    Shoot(dialog, L"windows-wrapper-dialog");
    SetText(GetDlgItem(dialog, 1010), out.wstring());
    Click(GetDlgItem(dialog, 1005));
    WaitGone(dialog, "Create Wrapper Class");
    const std::wstring report = Answer(L"Wrapper Class created", IDOK, L"Following files has been created:");
    Check(report.find(destination + procedure + L".h\n") != std::wstring::npos,
          "the typed Destination was not used: " + Utf8(report));
    CopyFolder(out, copies / L"index");
    Note("by index: " + std::to_string(std::distance(std::filesystem::directory_iterator(out),
                                                     std::filesystem::directory_iterator())) + " files");

    // By name: the overwrite answered No leaves the files and the dialog; Yes replaces them.
    dialog = OpenWrapperDialog(main, 1009, destination);
    Click(GetDlgItem(dialog, 1005));
    Answer(L"Files exists", IDNO, L"");
    Check(IsWindowVisible(dialog) != FALSE, "the dialog ended on No");
    for (const auto& entry : std::filesystem::directory_iterator(out))
        Check(ReadFile(entry.path()) == ReadFile(copies / L"index" / entry.path().filename()),
              Utf8(entry.path().filename().wstring()) + " changed although the overwrite was answered No");
    Click(GetDlgItem(dialog, 1005));
    Answer(L"Files exists", IDYES, L"");
    WaitGone(dialog, "Create Wrapper Class");
    Answer(L"Wrapper Class created", IDOK, L"Following files has been created:");
    CopyFolder(out, copies / L"name");

    // A column the user sized is remembered.
    SendMessageW(parameters, LVM_SETCOLUMNWIDTH, 1, 222);

    // The About box from the system menu.
    PostMessageW(main, WM_SYSCOMMAND, 0x0010, 0);
    HWND about = WaitForDialog(L"About Tolvane");
    Check(BoxText(about).find(L"Tolvane Version 2.01") != std::wstring::npos, "the About box says " + Utf8(BoxText(about)));
    Click(GetDlgItem(about, IDOK));
    WaitGone(about, "the About box");

    // Exit: the profile is in the application-data folder, without the password.
    EndByExit(main);
    const std::string saved = ReadFile(profile);
    Check(saved.find("CallByName=1") != std::string::npos, "the profile does not hold CallByName=1: " + saved);
    Check(saved.find("DestPath=" + Utf8(destination)) != std::string::npos, "the profile lost the earlier DestPath: " + saved);
    Check(saved.find(Utf8(password)) == std::string::npos, "the profile holds the password");
    Check(saved.find("ParameterColumns=0,222,0,0,0") != std::string::npos, "the sized column is not remembered: " + saved);
    Note("profile " + Utf8(profile.wstring()) + ": " + std::to_string(saved.size()) + " bytes");
    return g_failures == 0 ? 0 : 1;
}
