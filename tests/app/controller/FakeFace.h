#pragma once

// A face with no toolkit for the main window's controller: it keeps the
// controls' texts and states in maps, records the boxes, and runs the
// tasks posted to the window's thread when the test asks it to.

#include "app/controller/MainWindowController.h"
#include "generator/settings/Profile.h"

#include <chrono>
#include <cstdlib>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tolvane::test {

class MemoryProfile : public Profile {
public:
    std::map<std::string, std::string> values;
    std::string GetProfileString(const std::string& key, const std::string& fallback) override
    {
        const auto found = values.find(key);
        return found == values.end() ? fallback : found->second;
    }
    int GetProfileInt(const std::string& key, int fallback) override
    {
        const auto found = values.find(key);
        return found == values.end() ? fallback : std::atoi(found->second.c_str());  // as the platform reads it
    }
    void WriteProfileString(const std::string& key, const std::string& value) override
    {
        values[key] = value;
    }
    void WriteProfileInt(const std::string& key, int value) override
    {
        values[key] = std::to_string(value);
    }
};

class FakeFace : public MainWindowFace {
public:
    std::map<int, std::string> texts;
    std::map<int, bool> enabled;
    std::map<int, int> selected;
    std::vector<UserMessage> messages;
    std::vector<std::string> statuses;  // every status text shown, in order
    bool holding = false;
    bool stale = false;
    std::vector<int> filled;  // the lists filled, in order
    std::optional<bool> ended;  // accepted or not, once the window ended
    // The wrapper-class dialog: the request it was run with; its answer.
    std::function<bool(WrapperRequest&, ExistingFiles&)> wrapperDialog =
        [](WrapperRequest&, ExistingFiles&) { return false; };
    std::string loginNote;  // what the last wrapper-class dialog said of the login
    MainWindowController* controller = nullptr;

    std::string ControlText(int id) const override
    {
        const auto found = texts.find(id);
        return found == texts.end() ? std::string() : found->second;
    }
    void SetControlText(int id, const std::string& text) override
    {
        texts[id] = text;
        if (id == main_controls::kStatus)
            statuses.push_back(text);
    }
    void EnableControl(int id, bool enable) override { enabled[id] = enable; }
    int SelectedItem(int id) const override
    {
        const auto found = selected.find(id);
        return found == selected.end() ? -1 : found->second;
    }
    void SelectItem(int id, int item) override
    {
        selected[id] = item;
        SortedNameList& names = id == main_controls::kDatabase ? controller->DatabaseNames()
                                                                : controller->ProcedureNames();
        texts[id] = names.GetText(item);
        if (id == main_controls::kProcedure)
            controller->OnProcedureTextChanged();
    }
    void ShowMessage(const UserMessage& message) override { messages.push_back(message); }
    bool RunWrapperClassDialog(WrapperRequest& request, const std::string& note,
                               ExistingFiles& replace) override
    {
        loginNote = note;
        return wrapperDialog(request, replace);
    }
    void HoldInput(bool hold) override { holding = hold; }
    void MarkListsStale(bool isStale) override { stale = isStale; }
    void ListFilled(int id) override { filled.push_back(id); }
    void PostToWindow(std::function<void()> task) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_tasks.push_back(std::move(task));
        m_posted.notify_all();
    }
    void EndWindow(bool accepted) override { ended = accepted; }

    // What the user does.
    void Type(int id, const std::string& text)
    {
        texts[id] = text;
        selected[id] = -1;
        if (id == main_controls::kProcedure)
            controller->OnProcedureTextChanged();
    }
    // Picks the item with that text from a box's list; false when absent.
    bool Pick(int id, const std::string& text)
    {
        SortedNameList& names = id == main_controls::kDatabase ? controller->DatabaseNames()
                                                                : controller->ProcedureNames();
        for (int item = 0; item < names.GetCount(); ++item) {
            if (names.GetText(item) != text)
                continue;
            SelectItem(id, item);
            if (id == main_controls::kDatabase)
                controller->OnSelchangeDatabase();
            else
                controller->OnSelchangeProcedure();
            return true;
        }
        return false;
    }

    // Runs the posted tasks, as the window's event loop does, until the
    // condition holds; false when it still does not after a generous time.
    bool RunUntil(const std::function<bool()>& condition)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!condition()) {
            std::function<void()> task;
            {
                std::unique_lock<std::mutex> lock(m_lock);
                if (!m_posted.wait_until(lock, deadline, [this] { return !m_tasks.empty(); }))
                    return condition();
                task = std::move(m_tasks.front());
                m_tasks.pop_front();
            }
            task();
        }
        return true;
    }
    bool Settle()
    {
        return RunUntil([this] { return !controller->Busy(); });
    }

private:
    std::mutex m_lock;
    std::condition_variable m_posted;
    std::deque<std::function<void()>> m_tasks;
};

// A controller over a fake face, started as the window starts; on the
// configured data sources unless given a catalogue.
struct Window {
    FakeFace face;
    MemoryProfile profile;
    std::unique_ptr<MainWindowController> controller;

    explicit Window(std::unique_ptr<WindowCatalogue> catalogue = OdbcWindowCatalogue())
    {
        controller = std::make_unique<MainWindowController>(face, &profile, std::move(catalogue));
        face.controller = controller.get();
        controller->OnInitDialog();
    }
    void StartConnect(const std::string& dataSource = "Sales", const std::string& login = "app",
                      const std::string& password = "s3cret;{x}")
    {
        face.Type(main_controls::kDatabase, dataSource);
        face.Type(main_controls::kLogin, login);
        face.Type(main_controls::kPassword, password);
        controller->OnConnectToDb();
    }
    // Connected, or picked and described, once the call is over.
    bool Connect(const std::string& dataSource = "Sales")
    {
        StartConnect(dataSource);
        return face.Settle();
    }
    bool Describe(const std::string& procedure)
    {
        return face.Pick(main_controls::kProcedure, procedure) && face.Settle();
    }
};

}  // namespace tolvane::test
