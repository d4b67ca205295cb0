#pragma once

#include "output/WrapperFiles.h"

#include <functional>
#include <string>

namespace tolvane {

struct WrapperRequest;

// Control numbers of the main window: its template's, and the status
// area that the window adds below the lists.
namespace main_controls {
inline constexpr int kExit = 2;
inline constexpr int kDatabase = 1000;
inline constexpr int kLogin = 1001;
inline constexpr int kPassword = 1002;
inline constexpr int kConnect = 1003;
inline constexpr int kProcedure = 1004;
inline constexpr int kCreateWrapper = 1005;
inline constexpr int kParameterList = 1006;
inline constexpr int kResultList = 1007;
// Not in the template: the window's own status line and its Cancel button.
inline constexpr int kStatus = 1100;
inline constexpr int kCancel = 1101;
}  // namespace main_controls

// A modal box: its caption, text, message-box style (icon and buttons)
// and, when not empty, the text behind Show Details. An owned box belongs
// to the main window; the database layer's have no owner.
struct UserMessage {
    std::string caption;
    std::string text;
    unsigned style = 0;
    std::string detail;
    bool owned = true;
};

// What the main window's controller needs of a window toolkit. A face
// (the Qt dialog, a Win32 dialog procedure) implements it by translating
// each call into its controls; it calls the controller's handlers for the
// user's events. The combo boxes and lists are views of the controller's
// name lists and row tables, which tell their observers of every change.
class MainWindowFace {
public:
    virtual ~MainWindowFace() = default;

    // The text of a field, or the edit text of a combo box.
    virtual std::string ControlText(int id) const = 0;
    virtual void SetControlText(int id, const std::string& text) = 0;
    virtual void EnableControl(int id, bool enable) = 0;
    // The current item of a combo box; -1 when none.
    virtual int SelectedItem(int id) const = 0;
    // Makes the item current (its text shown in the edit field).
    virtual void SelectItem(int id, int item) = 0;

    virtual void ShowMessage(const UserMessage& message) = 0;
    // Runs the wrapper-class dialog over the request (which holds no
    // password), showing the note on the login; true when Create Class
    // ended it, with the files the user agreed to replace.
    virtual bool RunWrapperClassDialog(WrapperRequest& request, const std::string& loginNote,
                                       ExistingFiles& replace) = 0;

    // While a call runs off the window's thread: the fields and buttons take
    // no input (none is kept for later) and only Cancel, Exit and closing
    // the window act. What is enabled does not change.
    virtual void HoldInput(bool hold) = 0;
    // The two lists belong to another procedure than the box names: shown
    // greyed while true.
    virtual void MarkListsStale(bool stale) = 0;
    // A list has been filled anew: its columns may be sized to their contents.
    virtual void ListFilled(int id) = 0;

    // From any thread: runs the task on the window's thread, after the
    // events already waiting there. Tasks posted after the window is gone
    // are dropped.
    virtual void PostToWindow(std::function<void()> task) = 0;
    // Ends the window's run (Exit, Escape, the close box); the program
    // ends alike whether accepted or not.
    virtual void EndWindow(bool accepted) = 0;
};

}  // namespace tolvane
