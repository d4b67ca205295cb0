#pragma once

#include "app/controller/IniProfile.h"
#include "app/controller/MainWindowController.h"
#include "app/controller/MainWindowFace.h"

#include <windows.h>

#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace tolvane {

// The main window as a Win32 dialog built from the window's template: a
// face over MainWindowController, as the Qt dialog is.
class Win32MainWindow : public MainWindowFace {
public:
    explicit Win32MainWindow(std::filesystem::path profileFile);
    ~Win32MainWindow() override;

    // Runs the window modally; the program ends when it returns.
    void Run();

    std::string ControlText(int id) const override;
    void SetControlText(int id, const std::string& text) override;
    void EnableControl(int id, bool enable) override;
    int SelectedItem(int id) const override;
    void SelectItem(int id, int item) override;
    void ShowMessage(const UserMessage& message) override;
    bool RunWrapperClassDialog(WrapperRequest& request, const std::string& loginNote,
                               ExistingFiles& replace) override;
    void HoldInput(bool hold) override;
    void MarkListsStale(bool stale) override;
    void ListFilled(int id) override;
    void PostToWindow(std::function<void()> task) override;
    void EndWindow(bool accepted) override;

private:
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK HeldInputFilter(int code, WPARAM wParam, LPARAM lParam);
    INT_PTR Handle(UINT message, WPARAM wParam, LPARAM lParam);
    void OnInitDialog();
    void OnCommand(int id, int notification);
    void SetUpStatusTip();
    void ShowStatusTip(const std::wstring& text);
    void FitDropDown(HWND box, const std::vector<std::string>& items);
    // Records the column widths of the list that the user dragged.
    void TakeDraggedWidths(int id);
    // The number of the control that has the keyboard focus; -1 when none.
    int FocusedControl() const;
    INT_PTR OnNotify(NMHDR& header);
    void RunPostedTasks();
    bool DropsHeldInput(const MSG& message);

    void SetUpLists();
    void ObserveNames(int id, SortedNameList& names);
    void ObserveRows(int id, RowList& rows);
    RowList& Rows(int id);
    void CopyRows(int id);
    void ShowListMenu(int id, LPARAM at);
    void LayOut();

    // The finder: the names that contain what is typed in the procedure box,
    // in a list under it as wide as the longest one.
    void SetUpFinder();
    void FindProcedures();
    void HideFinder();
    void PickFound(int row);
    static LRESULT CALLBACK FinderEditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                           UINT_PTR, DWORD_PTR self);
    static LRESULT CALLBACK FinderListProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                           UINT_PTR, DWORD_PTR self);

    IniProfile m_profile;
    std::mutex m_tasksMutex;
    std::deque<std::function<void()>> m_tasks;
    HWND m_window = nullptr;
    HICON m_icon = nullptr;
    bool m_bHolding = false;
    HHOOK m_hook = nullptr;
    SIZE m_baseSize{};
    RECT m_baseRects[5]{};  // parameter list, result list, status, Cancel, the result list's label
    HWND m_resultLabel = nullptr;
    HWND m_finder = nullptr;
    HWND m_statusTip = nullptr;
    // Per list: the widths the user gave its columns (0: follows its
    // contents), and those the window gave them when it was last filled.
    std::vector<int> m_userWidths[2];
    std::vector<int> m_fittedWidths[2];
    std::vector<int> m_found;  // the finder's rows as items of the procedure box
    // Built last, ended first: its calls and posts end before the rest goes.
    MainWindowController m_controller;
};

}  // namespace tolvane
