#pragma once

#include "app/qt/DialogLayout.h"
#include "app/controller/WrapperClassController.h"

#include <QDialog>

#include <memory>
#include <string>

namespace tolvane {

struct WrapperRequest;

// "Create Wrapper Class", a Qt face over WrapperClassController: shows the
// class and file names, lets the user choose the destination folder and
// the call style, and confirms the replacement of existing files. Ends
// accepted only through Create Class.
class WrapperClassDialog : public QDialog, private WrapperClassFace {
    Q_OBJECT
public:
    static constexpr int kIdCancel = wrapper_controls::kCancel;
    static constexpr int kIdChangePath = wrapper_controls::kChangePath;
    static constexpr int kIdCreateClass = wrapper_controls::kCreateClass;
    static constexpr int kIdByIndex = wrapper_controls::kByIndex;
    static constexpr int kIdByName = wrapper_controls::kByName;
    static constexpr int kIdDestination = wrapper_controls::kDestination;
    static constexpr int kIdClassName = wrapper_controls::kClassName;
    static constexpr int kIdHeaderFile = wrapper_controls::kHeaderFile;
    static constexpr int kIdSourceFile = wrapper_controls::kSourceFile;
    static constexpr int kIdLoginNote = wrapper_controls::kLoginNote;

    explicit WrapperClassDialog(QWidget* parent = nullptr);
    ~WrapperClassDialog() override;

    // Must be set before the dialog runs.
    WrapperRequest* m_pRequest = nullptr;
    // Which login Connect in the files holds, as the main window says it.
    std::string m_strLoginNote;

    // The existing files the user agreed to overwrite: the creation replaces them.
    const ExistingFiles& Replace() const { return m_controller.m_replace; }

    static bool FileExists(const std::string& path);

    const DialogLayout& Layout() const { return *m_pLayout; }

protected:
    void OnInitDialog();
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // WrapperClassFace
    std::string ControlText(int id) const override;
    void SetControlText(int id, const std::string& text) override;
    void CheckButton(int id) override;
    bool AskYesNo(const std::string& caption, const std::string& text, unsigned style) override;
    void ShowMessage(const std::string& caption, const std::string& text, unsigned style) override;
    std::optional<std::string> ChooseFolder(const std::string& title,
                                            const std::string& startFolder) override;
    std::string StartFolder() const override;
    std::string DefaultFolder() const override;
    void EndDialog(bool accepted) override;

    std::unique_ptr<DialogLayout> m_pLayout;
    WrapperClassController m_controller{*this};
    bool m_bInitialised = false;
};

}  // namespace tolvane
