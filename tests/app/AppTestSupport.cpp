#include "AppTestSupport.h"

#include "app/controller/ProfileText.h"
#include "app/qt/SettingsProfile.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

namespace tolvane::test {

namespace {

std::map<std::string, GroupFactory>& Groups()
{
    static std::map<std::string, GroupFactory> groups;
    return groups;
}

}  // namespace

bool RegisterGroup(const char* name, GroupFactory factory)
{
    Groups()[name] = std::move(factory);
    return true;
}

std::vector<std::string> GroupNames()
{
    std::vector<std::string> names;
    for (const auto& entry : Groups())
        names.push_back(entry.first);
    return names;
}

std::unique_ptr<QObject> CreateGroup(const std::string& name)
{
    const auto found = Groups().find(name);
    return found == Groups().end() ? nullptr : found->second();
}

RecordingPrompts::RecordingPrompts() { SetPrompts(this); }

RecordingPrompts::~RecordingPrompts() { SetPrompts(nullptr); }

void RecordingPrompts::ShowMessage(QWidget* owner, const std::string& caption,
                                   const std::string& text, unsigned style,
                                   const std::string& detail)
{
    messages.push_back({caption, text, style, detail, owner != nullptr});
}

bool RecordingPrompts::AskYesNo(QWidget* owner, const std::string& caption,
                                const std::string& text, unsigned style)
{
    questions.push_back({caption, text, style, {}, owner != nullptr});
    if (answers.empty())
        return false;
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
}

std::optional<std::string> RecordingPrompts::ChooseFolder(QWidget*, const std::string& title,
                                                          const std::string& startFolder)
{
    folderRequests.push_back({title, startFolder});
    return folderAnswer;
}

void WhenModalWidget(std::function<bool(QWidget*)> act, std::weak_ptr<bool> done)
{
    // Polls from the event loop: the modal run started by the code under
    // test processes the timer. Ends with the caller's flag.
    QTimer::singleShot(10, qApp, [act = std::move(act), done]() mutable {
        const std::shared_ptr<bool> flag = done.lock();
        if (!flag)
            return;
        if (QWidget* modal = QApplication::activeModalWidget(); modal && act(modal)) {
            *flag = true;
            return;
        }
        WhenModalWidget(std::move(act), done);
    });
}

std::string ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

QString ProfileFile() { return SettingsProfile().FileName(); }

QString ProfileSection() { return SettingsProfile::ApplicationName(); }

void WriteProfile(const std::vector<std::pair<std::string, std::string>>& values)
{
    const std::filesystem::path file = ProfileFile().toStdU16String();
    std::filesystem::remove(file);
    if (values.empty())
        return;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out << "[" << ProfileSection().toStdString() << "]\n";
    for (const auto& [key, value] : values)
        out << key << "=" << value << "\n";
}

std::optional<std::string> SavedValue(const std::string& key)
{
    return ProfileText(ReadWholeFile(ProfileFile().toStdString()))
        .Value(ProfileSection().toStdString(), key);
}

}  // namespace tolvane::test
