#pragma once

#include "output/WrapperFiles.h"

#include <optional>
#include <string>

namespace tolvane {

struct WrapperRequest;

// Control numbers of the "Create Wrapper Class" dialog's template.
namespace wrapper_controls {
inline constexpr int kCancel = 2;
inline constexpr int kChangePath = 1003;
inline constexpr int kCreateClass = 1005;
inline constexpr int kByIndex = 1008;
inline constexpr int kByName = 1009;
inline constexpr int kDestination = 1010;
inline constexpr int kClassName = 1001;
inline constexpr int kHeaderFile = 1002;
inline constexpr int kSourceFile = 1007;
// Not in the first template: which login Connect in the files holds.
inline constexpr int kLoginNote = 1011;
}  // namespace wrapper_controls

// What the wrapper-class dialog's controller needs of a window toolkit.
class WrapperClassFace {
public:
    virtual ~WrapperClassFace() = default;

    virtual std::string ControlText(int id) const = 0;
    virtual void SetControlText(int id, const std::string& text) = 0;
    // Checks one radio button (the other of its group is left as it is).
    virtual void CheckButton(int id) = 0;
    // A Yes/No box owned by the dialog; true for Yes.
    virtual bool AskYesNo(const std::string& caption, const std::string& text, unsigned style) = 0;
    // The folder chooser, starting at `startFolder`; empty when cancelled.
    virtual std::optional<std::string> ChooseFolder(const std::string& title,
                                                    const std::string& startFolder) = 0;
    // Where the chooser starts (the desktop), and the destination when none
    // has been chosen (the Documents folder, else the current one).
    virtual std::string StartFolder() const = 0;
    virtual std::string DefaultFolder() const = 0;
    // A box owned by the dialog, with an OK button.
    virtual void ShowMessage(const std::string& caption, const std::string& text,
                             unsigned style) = 0;
    // Ends the dialog: accepted only through Create Class.
    virtual void EndDialog(bool accepted) = 0;
};

// "Create Wrapper Class": shows the class and file names and the login
// the files will hold, lets the user choose or type the destination folder
// and the call style, and asks before existing files are replaced.
class WrapperClassController {
public:
    explicit WrapperClassController(WrapperClassFace& face) : m_face(face) {}

    // Must be set before the dialog starts.
    WrapperRequest* m_pRequest = nullptr;

    std::string m_strDialogClassName;
    std::string m_strDialogHeaderFile;
    std::string m_strDialogSourceFile;
    std::string m_strDialogDestination;
    // Shown as it stands: the login the files will hold, and whether it
    // is the one the description was read with.
    std::string m_strLoginNote;
    // The existing files the user agreed to overwrite: the creation replaces them.
    ExistingFiles m_replace;

    // Dialog data exchange with the four boxes.
    void UpdateData(bool saveAndValidate);

    void OnInitDialog();
    void OnChangePath();
    void OnCreateClass();
    void OnCallStyle(int command);
    bool ConfirmOverwrite();

private:
    WrapperClassFace& m_face;
    std::string m_strStartDestination;  // the settings' folder when the dialog started
};

}  // namespace tolvane
