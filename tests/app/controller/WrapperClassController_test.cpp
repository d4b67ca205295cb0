// The wrapper-class dialog's behaviour without a toolkit: the names it
// shows, the folder it will use, the call style, and the question before
// files are replaced.
#include "app/controller/WrapperClassController.h"

#include "generator/settings/WrapperSettings.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>

namespace tolvane {
namespace {

using namespace wrapper_controls;

class FakeDialog : public WrapperClassFace {
public:
    std::map<int, std::string> texts;
    int checked = 0;
    std::vector<std::string> questions;
    std::deque<bool> answers;  // No when none is left
    std::optional<std::string> folder;
    std::vector<std::string> folderStarts;
    std::optional<bool> ended;
    std::vector<std::string> messages;

    std::string ControlText(int id) const override
    {
        const auto found = texts.find(id);
        return found == texts.end() ? std::string() : found->second;
    }
    void SetControlText(int id, const std::string& text) override { texts[id] = text; }
    void CheckButton(int id) override { checked = id; }
    bool AskYesNo(const std::string& caption, const std::string& text, unsigned style) override
    {
        questions.push_back(caption + "|" + text + "|" + std::to_string(style));
        if (answers.empty())
            return false;
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::optional<std::string> ChooseFolder(const std::string& title, const std::string& start) override
    {
        folderStarts.push_back(title + "|" + start);
        return folder;
    }
    void ShowMessage(const std::string& caption, const std::string& text, unsigned style) override
    {
        messages.push_back(caption + "|" + text + "|" + std::to_string(style));
    }
    std::string StartFolder() const override { return "/home/me/Desktop"; }
    std::string DefaultFolder() const override { return "/home/me/Documents"; }
    void EndDialog(bool accepted) override { ended = accepted; }
};

// A dialog over settings of its own, started as the window starts it.
struct OpenDialog {
    WrapperRequest settings;
    FakeDialog face;
    WrapperClassController dialog{face};
    OpenDialog(const std::string& procName, const std::string& destination)
    {
        settings.m_strProcName = procName;
        settings.m_strDestPath = destination;
        dialog.m_pRequest = &settings;
        dialog.OnInitDialog();
    }
};

TEST(WrapperClassControllerTest, ShowsTheNamesAndTheFolderItWillUse)
{
    struct Case {
        const char* destination;
        bool byName;
        const char* shown;
        int checked;
    };
    const Case cases[] = {
        {"", true, "/home/me/Documents/", kByName},  // none chosen yet: named, not the current folder
        {"/srv/out/", false, "/srv/out/", kByIndex},
    };
    for (const Case& c : cases) {
        WrapperRequest settings;
        settings.m_strProcName = "OrderTotals";
        settings.m_strDestPath = c.destination;
        settings.m_bCallByName = c.byName;
        FakeDialog face;
        WrapperClassController dialog(face);
        dialog.m_pRequest = &settings;
        dialog.m_strLoginNote = "Connect in the files: login app.";
        dialog.OnInitDialog();
        EXPECT_EQ(face.texts[kDestination], c.shown) << c.destination;
        EXPECT_EQ(face.texts[kLoginNote], "Connect in the files: login app.");
        EXPECT_EQ(face.texts[kClassName], "COrderTotals");
        EXPECT_EQ(face.texts[kHeaderFile], "OrderTotals.h");
        EXPECT_EQ(face.texts[kSourceFile], "OrderTotals.cpp");
        EXPECT_EQ(face.checked, c.checked);
        // Nothing changes in the settings until the user acts.
        EXPECT_EQ(settings.m_strDestPath, c.destination);
    }
}

TEST(WrapperClassControllerTest, ChangePathAndCallStyleChangeTheSettingsAtOnce)
{
    WrapperRequest settings;
    settings.m_strProcName = "usp_Ping";
    FakeDialog face;
    WrapperClassController dialog(face);
    dialog.m_pRequest = &settings;
    dialog.OnInitDialog();

    dialog.OnChangePath();  // cancelled: nothing changes
    EXPECT_EQ(face.folderStarts, std::vector<std::string>{
                                     "Set destination path for creted files:|/home/me/Desktop"});
    EXPECT_EQ(settings.m_strDestPath, "");
    face.folder = "/work/gen";
    dialog.OnChangePath();
    EXPECT_EQ(settings.m_strDestPath, "/work/gen/");
    EXPECT_EQ(face.texts[kDestination], "/work/gen/");
    dialog.OnCallStyle(kByName);
    EXPECT_TRUE(settings.m_bCallByName);
    dialog.OnCallStyle(kByIndex);
    EXPECT_FALSE(settings.m_bCallByName);
    EXPECT_FALSE(face.ended);
}

TEST(WrapperClassControllerTest, ExistingFilesAreReplacedOnlyWhenTheUserSaysYes)
{
    test::TempDir out;
    const std::string folder = out.path().string() + "/";
    test::WriteFile(out / "usp_Ping.cpp", "earlier");
    WrapperRequest settings;
    settings.m_strProcName = "usp_Ping";
    settings.m_strDestPath = folder;
    FakeDialog face;
    WrapperClassController dialog(face);
    dialog.m_pRequest = &settings;
    dialog.OnInitDialog();

    face.answers = {false};
    dialog.OnCreateClass();
    EXPECT_FALSE(face.ended);  // stays open
    ASSERT_EQ(face.questions.size(), 1u);
    EXPECT_EQ(face.questions[0], "Files exists|Following files already exists:\n\n" + folder +
                                     "usp_Ping.cpp\n\nDo you want to overwrite them?|36");
    EXPECT_FALSE(dialog.m_replace.Any());

    face.answers = {true};
    dialog.OnCreateClass();
    EXPECT_EQ(face.ended, std::optional<bool>(true));
    EXPECT_FALSE(dialog.m_replace.header);
    EXPECT_TRUE(dialog.m_replace.source);
    EXPECT_EQ(settings.m_strHeaderFile, "usp_Ping.h");
    EXPECT_EQ(settings.m_strSourceFile, "usp_Ping.cpp");
    EXPECT_EQ(settings.m_strClassName, "Cusp_Ping");
}

TEST(WrapperClassControllerTest, TheChooserStartsWhereTheDestinationPoints)
{
    test::TempDir out;
    test::WriteFile(out / "a-file", "");
    struct Case {
        const char* name;
        std::string destination;  // as typed
        std::string start;
    };
    const Case cases[] = {
        {"a folder", out.path().string() + "/", out.path().string()},
        {"a folder without the separator", out.path().string(), out.path().string()},
        {"no folder of that name", out.path().string() + "/missing/", "/home/me/Desktop"},
        {"a file", (out / "a-file").string(), "/home/me/Desktop"},
    };
    for (const Case& c : cases) {
        OpenDialog open("usp_Ping", "");
        open.face.texts[kDestination] = c.destination;
        open.dialog.OnChangePath();
        ASSERT_EQ(open.face.folderStarts.size(), 1u) << c.name;
        EXPECT_EQ(open.face.folderStarts[0], "Set destination path for creted files:|" + c.start)
            << c.name;
    }
}

TEST(WrapperClassControllerTest, ATypedDestinationIsCheckedWhenCreateIsPressed)
{
    test::TempDir out;
    test::WriteFile(out / "a-file", "");
    const std::string folder = out.path().string();
    struct Case {
        const char* name;
        std::string typed;
        std::string used;   // empty: refused
        std::string reason;
    };
    const Case cases[] = {
        {"a folder without the separator", folder, folder + "/", ""},
        {"a missing folder", folder + "/missing", "", "No such file or directory"},
        {"a file", folder + "/a-file", "", "Not a directory"},
    };
    for (const Case& c : cases) {
        OpenDialog open("usp_Ping", "/earlier/");
        FakeDialog& face = open.face;
        face.texts[kDestination] = c.typed;
        open.dialog.OnCreateClass();
        if (c.used.empty()) {
            EXPECT_FALSE(face.ended) << c.name;  // stays open to be mended
            ASSERT_EQ(face.messages.size(), 1u) << c.name;
            EXPECT_EQ(face.messages[0], "Wrapper Class not created|Following file could not be "
                                        "created:\n\n" + c.typed + "/usp_Ping.h\n\n(" + c.reason +
                                            ")\n|16")
                << c.name;
            EXPECT_EQ(open.settings.m_strDestPath, "/earlier/") << c.name;
        } else {
            EXPECT_EQ(face.ended, std::optional<bool>(true)) << c.name;
            EXPECT_TRUE(face.messages.empty()) << c.name;
            EXPECT_EQ(open.settings.m_strDestPath, c.used) << c.name;
            EXPECT_EQ(face.texts[kDestination], c.used) << c.name;
        }
    }
}

}  // namespace
}  // namespace tolvane
