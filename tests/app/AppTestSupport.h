#pragma once

// Shared pieces of the desktop application's tests: a registry of test
// groups, recording prompts that answer like a user, and a way to act on
// a modal dialog while it runs.

#include "app/qt/UserPrompts.h"

#include <QObject>
#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QWidget;

namespace tolvane::test {

// A test group: one QtTest class, run in a process of its own.
using GroupFactory = std::function<std::unique_ptr<QObject>()>;
bool RegisterGroup(const char* name, GroupFactory factory);

#define TOLVANE_APP_TEST_GROUP(Class)                                                     \
    static const bool registered##Class = ::tolvane::test::RegisterGroup(                 \
        #Class, [] { return std::unique_ptr<QObject>(new Class); });

// The boxes the program shows, and the answers the "user" gives.
class RecordingPrompts : public UserPrompts {
public:
    struct Message {
        std::string caption;
        std::string text;
        unsigned style = 0;
        std::string detail;
        bool owned = false;  // shown with an owner window
    };
    std::vector<Message> messages;
    std::vector<Message> questions;
    std::deque<bool> answers;  // Yes/No answers in order; No when none is left

    struct FolderRequest {
        std::string title;
        std::string startFolder;
    };
    std::vector<FolderRequest> folderRequests;
    std::optional<std::string> folderAnswer;  // empty: the user cancels

    RecordingPrompts();
    ~RecordingPrompts() override;

    void ShowMessage(QWidget* owner, const std::string& caption, const std::string& text,
                     unsigned style, const std::string& detail) override;
    bool AskYesNo(QWidget* owner, const std::string& caption, const std::string& text,
                  unsigned style) override;
    std::optional<std::string> ChooseFolder(QWidget* owner, const std::string& title,
                                            const std::string& startFolder) override;
};

// Runs `act` on the first modal dialog of type Dialog that opens, from
// inside its modal run; returns a flag that tells whether it ran. The
// watch ends when the flag is dropped.
void WhenModalWidget(std::function<bool(QWidget*)> act, std::weak_ptr<bool> done);

template <class Dialog, class Act>
std::shared_ptr<bool> WhenModal(Act act)
{
    auto done = std::make_shared<bool>(false);
    WhenModalWidget(
        [act](QWidget* widget) {
            auto* dialog = qobject_cast<Dialog*>(widget);
            if (!dialog)
                return false;
            act(*dialog);
            return true;
        },
        done);
    return done;
}

// The whole text of a file; empty when it cannot be read.
std::string ReadWholeFile(const std::string& path);

// The profile file and section the main window uses in this process.
QString ProfileFile();
QString ProfileSection();
// Replaces the profile with one section of these lines, in order; no
// values, no file.
void WriteProfile(const std::vector<std::pair<std::string, std::string>>& values);
// A value of the profile's section as the file holds it now.
std::optional<std::string> SavedValue(const std::string& key);

}  // namespace tolvane::test
