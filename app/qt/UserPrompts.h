#pragma once

#include <optional>
#include <string>

class QWidget;

namespace tolvane {

// Every message box and the folder chooser go through here, so tests can
// see what would be shown and give the user's answer.
class UserPrompts {
public:
    virtual ~UserPrompts() = default;

    // A modal box with the caption, text and message-box style (icon and
    // buttons); a non-empty detail becomes the box's detailed text.
    virtual void ShowMessage(QWidget* owner, const std::string& caption, const std::string& text,
                             unsigned style, const std::string& detail = {});
    // A Yes/No box; true for Yes.
    virtual bool AskYesNo(QWidget* owner, const std::string& caption, const std::string& text,
                          unsigned style);
    // A folder chooser; empty when cancelled.
    virtual std::optional<std::string> ChooseFolder(QWidget* owner, const std::string& title,
                                                    const std::string& startFolder);
};

// The prompts in use; the desktop's own unless replaced.
UserPrompts& Prompts();
// Replaces the prompts (null restores the desktop's own); the caller
// keeps ownership.
void SetPrompts(UserPrompts* prompts);

}  // namespace tolvane
