#pragma once

#include "app/DialogLayout.h"
#include "creation/CreationCommand.h"

#include <QDialog>

#include <memory>
#include <string>

namespace tolvane {

class WrapperSettings;

// "Create Wrapper Class": shows the class and file names, lets the user
// choose the destination folder and the call style, and confirms the
// replacement of existing files. Ends accepted only through Create Class.
class WrapperClassDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kIdCancel = 2;
    static constexpr int kIdChangePath = 1003;
    static constexpr int kIdCreateClass = 1005;
    static constexpr int kIdByIndex = 1008;
    static constexpr int kIdByName = 1009;
    static constexpr int kIdDestination = 1010;
    static constexpr int kIdClassName = 1001;
    static constexpr int kIdHeaderFile = 1002;
    static constexpr int kIdSourceFile = 1007;

    explicit WrapperClassDialog(QWidget* parent = nullptr);
    ~WrapperClassDialog() override;

    // Must be set before the dialog runs.
    WrapperSettings* m_pSettings = nullptr;

    std::string m_strDialogClassName;
    std::string m_strDialogHeaderFile;
    std::string m_strDialogSourceFile;
    std::string m_strDialogDestination;
    // The existing files the user agreed to overwrite: the creation replaces them.
    ExistingFiles m_replace;

    // Dialog data exchange with the four boxes.
    void UpdateData(bool saveAndValidate);

    void OnChangePath();
    void OnCreateClass();
    void OnCallStyle(int command);
    bool ConfirmOverwrite();
    static bool FileExists(const std::string& path);

    // The destination when none has been chosen: the Documents folder,
    // else the current one.
    static std::string DefaultFolder();
    // Where the folder chooser starts: the desktop, else the home folder.
    static std::string StartFolder();

    const DialogLayout& Layout() const { return *m_pLayout; }

protected:
    void OnInitDialog();
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::unique_ptr<DialogLayout> m_pLayout;
    bool m_bInitialised = false;
};

}  // namespace tolvane
