#pragma once

#include "app/controller/WrapperClassController.h"

#include <windows.h>

namespace tolvane {

// "Create Wrapper Class" as a Win32 dialog: a face over WrapperClassController.
class Win32WrapperClassDialog : public WrapperClassFace {
public:
    Win32WrapperClassDialog() : m_controller(*this) {}

    // Runs the dialog modally over the request, showing the note on the
    // login; true when Create Class ended it.
    bool Run(HWND owner, WrapperRequest& request, const std::string& loginNote);
    const ExistingFiles& Replace() const { return m_controller.m_replace; }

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

private:
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR Handle(UINT message, WPARAM wParam, LPARAM lParam);

    WrapperClassController m_controller;
    HWND m_window = nullptr;
};

}  // namespace tolvane
