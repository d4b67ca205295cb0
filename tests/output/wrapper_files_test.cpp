#include "output/WrapperFiles.h"
#include "generator/settings/WrapperSettings.h"
#include "platform/FilePlacement.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace tolvane {
namespace {

namespace fs = std::filesystem;

TEST(CreationNames, DerivedFromTheProcedureBoxText)
{
    WrapperSettings s;
    SetProcedureNames(s.request, "Order Totals");
    EXPECT_EQ(s.request.m_strProcNameQuoted, "[Order Totals]");
    EXPECT_EQ(s.request.m_strProcName, "OrderTotals");
    EXPECT_EQ(s.request.m_strClassName, "COrderTotals");
    const WrapperFileNames names = DefaultFileNames(s.request.m_strProcName);
    EXPECT_EQ(names.className, "COrderTotals");
    EXPECT_EQ(names.headerFile, "OrderTotals.h");
    EXPECT_EQ(names.sourceFile, "OrderTotals.cpp");

    // A ']' of the name cannot close the brackets.
    SetProcedureNames(s.request, "Archive]Orders");
    EXPECT_EQ(s.request.m_strProcNameQuoted, "[Archive]]Orders]");
    EXPECT_EQ(s.request.m_strClassName, "CArchive_Orders");
}

TEST(CreationNames, FileNamesStayInTheFolderAndTheClassNameIsAnIdentifier)
{
    const WrapperFileNames names = DefaultFileNames("../x/y");
    EXPECT_EQ(names.headerFile, ".._x_y.h");
    EXPECT_EQ(names.sourceFile, ".._x_y.cpp");
    EXPECT_EQ(names.className, "C___x_y");
}

TEST(CreationNames, DestinationGetsOneSeparatorOfTheKindTheUserWrote)
{
    const struct {
        const char* folder;
        const char* prefix;
    } cases[] = {
        {"", ""},
        {"/tmp/out", "/tmp/out/"},
        {"/tmp/out/", "/tmp/out/"},
        {"rel", "rel/"},
#ifdef _WIN32
        {"C:\\out", "C:\\out\\"},
        {"C:\\out\\", "C:\\out\\"},
        {"C:\\", "C:\\"},
        {"X:", "X:"},
        {"C:/out\\sub", "C:/out\\sub/"},
        {"C:/out/", "C:/out/"},
#else
        // A backslash is an ordinary character in a Linux file name.
        {"back\\slash\\", "back\\slash\\/"},
        {"X:", "X:/"},
#endif
    };
    for (const auto& c : cases)
        EXPECT_EQ(DestinationPrefix(c.folder), c.prefix) << "folder " << c.folder;
}

TEST(CreationQuestion, ListsOnlyTheFilesThatExist)
{
    EXPECT_EQ(OverwriteQuestion("/d/", "A.h", "A.cpp", {true, false}),
              "Following files already exists:\n\n/d/A.h\n\nDo you want to overwrite them?");
    EXPECT_EQ(OverwriteQuestion("", "A.h", "A.cpp", {true, true}),
              "Following files already exists:\n\nA.h\nA.cpp\n\nDo you want to overwrite them?");
    EXPECT_EQ(ExistingFilesList("/d/", "A.h", "A.cpp", {false, true}),
              "Following files already exists:\n\n/d/A.cpp\n");
}

class CreationFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_settings.request.m_strDestPath = DestinationPrefix(m_dir.string());
        SetProcedureNames(m_settings.request, "usp_Ping");
        const WrapperFileNames names = DefaultFileNames(m_settings.request.m_strProcName);
        m_settings.request.m_strHeaderFile = names.headerFile;
        m_settings.request.m_strSourceFile = names.sourceFile;
    }
    test::TempDir m_tmp;
    const fs::path m_dir = m_tmp.path();
    WrapperSettings m_settings;
    ProcedureDescription m_description;
};

TEST_F(CreationFiles, ExistenceCountsFilesAndFolders)
{
    const std::string d = m_settings.request.m_strDestPath;
    std::ofstream(d + "usp_Ping.h") << "x";
    EXPECT_TRUE(FileExists(d + "usp_Ping.h"));
    EXPECT_TRUE(FileExists(m_dir.string()));
    EXPECT_FALSE(FileExists(d + "usp_Ping.cpp"));
    const ExistingFiles existing = FindExistingFiles(d, "usp_Ping.h", "usp_Ping.cpp");
    EXPECT_TRUE(existing.header);
    EXPECT_FALSE(existing.source);
}

TEST_F(CreationFiles, UnicodeProcedureNamesGiveTheSameFileNamesAsUtf8)
{
    // Outside every ANSI code page: a name read as ANSI would lose these letters.
    const std::string name = "usp_\xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1";
    SetProcedureNames(m_settings.request, name);
    m_settings.request.m_strHeaderFile = name + ".h";
    m_settings.request.m_strSourceFile = name + ".cpp";
    ASSERT_TRUE(WriteWrapperFiles(m_settings, m_description).success);

    std::set<std::string> written;
    for (const auto& entry : fs::directory_iterator(m_dir)) {
        const std::u8string utf8 = entry.path().filename().u8string();
        written.insert(std::string(utf8.begin(), utf8.end()));
    }
    EXPECT_EQ(written, (std::set<std::string>{name + ".h", name + ".cpp"}));

    const std::string d = m_settings.request.m_strDestPath;
    const ExistingFiles existing = FindExistingFiles(d, name + ".h", name + ".cpp");
    EXPECT_TRUE(existing.header);
    EXPECT_TRUE(existing.source);
    // The placement sees the same names: refused unless replacing.
    EXPECT_FALSE(WriteWrapperFiles(m_settings, m_description).success);
    EXPECT_TRUE(WriteWrapperFiles(m_settings, m_description, existing).success);
}

TEST_F(CreationFiles, ASymlinkCountsAsExistingEvenDangling)
{
#ifdef _WIN32
    GTEST_SKIP() << "symbolic links need a privilege on Windows that tests do not have";
#else
    fs::create_symlink(m_dir / "nowhere", m_dir / "dangling");
    EXPECT_TRUE(FileExists(m_settings.request.m_strDestPath + "dangling"));
#endif
}

TEST_F(CreationFiles, SuccessReportNamesBothPaths)
{
    const CreationReport report = WriteWrapperFiles(m_settings, m_description);
    const std::string d = m_settings.request.m_strDestPath;
    EXPECT_TRUE(report.success);
    EXPECT_EQ(report.style, kStyleInformation);
    EXPECT_EQ(report.text, "Following files has been created:\n\n" + d + "usp_Ping.h\n" + d + "usp_Ping.cpp\n");
}

TEST_F(CreationFiles, HeaderFailureSkipsTheSource)
{
    m_settings.request.m_strDestPath = m_settings.request.m_strDestPath + "missing/";
    const CreationReport report = WriteWrapperFiles(m_settings, m_description);
    EXPECT_FALSE(report.success);
    EXPECT_EQ(report.style, kStyleError);
    // The system's reason, once.
    EXPECT_EQ(report.text, "Following file could not be created:\n\n" + m_settings.request.m_strDestPath +
                               "usp_Ping.h\n\n(No such file or directory)\n");
    EXPECT_FALSE(report.outOfRoom);
}

// What is at the header's name before the creation, and whether the user
// agreed to overwrite it.
enum class InTheWay { File, Symlink, Folder };

struct PlacementCase {
    const char* label;
    InTheWay there;
    bool agreed;
    bool created;            // both files written
    const char* reportStart;  // the report begins so, the header path follows
};

const PlacementCase kPlacementCases[] = {
    {"file_not_agreed", InTheWay::File, false, false, "Following files already exists:\n\n"},
    {"file_agreed", InTheWay::File, true, true, "Following files has been created:\n\n"},
    {"symlink_not_agreed", InTheWay::Symlink, false, false, "Following files already exists:\n\n"},
    {"symlink_agreed", InTheWay::Symlink, true, true, "Following files has been created:\n\n"},
    {"folder_not_agreed", InTheWay::Folder, false, false, "Following files already exists:\n\n"},
    {"folder_agreed", InTheWay::Folder, true, false, "Following file could not be created:\n\n"},
};

class PlacingFiles : public CreationFiles, public ::testing::WithParamInterface<PlacementCase> {};

std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_P(PlacingFiles, ReplacesOnlyAFileOrSymlinkTheUserAgreedToAndNeverFollowsALink)
{
    const PlacementCase& c = GetParam();
#ifdef _WIN32
    if (c.there == InTheWay::Symlink)
        GTEST_SKIP() << "symbolic links need a privilege on Windows that tests do not have";
#endif
    const fs::path header = m_dir / "usp_Ping.h";
    const fs::path victim = m_tmp.path().parent_path() / (m_tmp.path().filename().string() + "-victim.txt");
    std::ofstream(victim) << "victim";
    switch (c.there) {
    case InTheWay::File: std::ofstream(header) << "old"; break;
    case InTheWay::Symlink: fs::create_symlink(victim, header); break;
    case InTheWay::Folder: fs::create_directory(header); break;
    }

    const CreationReport report = WriteWrapperFiles(m_settings, m_description, {c.agreed, false});
    const std::string headerPath = m_settings.request.m_strDestPath + "usp_Ping.h";
    EXPECT_EQ(report.success, c.created) << report.text;
    EXPECT_EQ(report.text.rfind(c.reportStart + headerPath + "\n", 0), 0u) << report.text;
    EXPECT_EQ(fs::exists(m_dir / "usp_Ping.cpp"), c.created) << "the source follows the header only";

    EXPECT_EQ(ReadBytes(victim), "victim") << "a symlink's target is never written";
    fs::remove(victim);
    if (c.created) {
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(header)));
        EXPECT_EQ(ReadBytes(header).rfind("#if !defined(_Cusp_Ping_H)\r\n", 0), 0u);
    } else if (c.there == InTheWay::File) {
        EXPECT_EQ(ReadBytes(header), "old");
    } else if (c.there == InTheWay::Symlink) {
        EXPECT_TRUE(fs::is_symlink(header));
    } else {
        EXPECT_TRUE(fs::is_directory(header));
    }
    for (const auto& entry : fs::directory_iterator(m_dir))
        EXPECT_NE(entry.path().filename().string().rfind(kTemporaryPrefix, 0), 0u) << entry.path();
}

INSTANTIATE_TEST_SUITE_P(Cases, PlacingFiles, ::testing::ValuesIn(kPlacementCases),
                         [](const auto& info) { return std::string(info.param.label); });

// The pair is placed both or neither: when the source cannot be placed the
// header is put back as it was, its old bytes if it was replaced.
TEST_F(CreationFiles, ASourceThatCannotBePlacedPutsTheHeaderBack)
{
    for (const bool headerWasThere : {false, true}) {
        SCOPED_TRACE(headerWasThere ? "replacing an old header" : "no header before");
        fs::remove_all(m_dir);
        fs::create_directory(m_dir);
        if (headerWasThere)
            std::ofstream(m_dir / "usp_Ping.h", std::ios::binary) << "old";
        fs::create_directory(m_dir / "usp_Ping.cpp");
        const CreationReport report = WriteWrapperFiles(m_settings, m_description, {headerWasThere, true});
        EXPECT_FALSE(report.success);
        EXPECT_EQ(report.text.rfind(
                      "Following file could not be created:\n\n" + m_settings.request.m_strDestPath + "usp_Ping.cpp\n", 0),
                  0u)
            << report.text;
        if (headerWasThere)
            EXPECT_EQ(ReadBytes(m_dir / "usp_Ping.h"), "old");
        else
            EXPECT_FALSE(fs::exists(fs::symlink_status(m_dir / "usp_Ping.h")));
        EXPECT_TRUE(fs::is_directory(m_dir / "usp_Ping.cpp"));
        std::set<std::string> left;
        for (const auto& entry : fs::directory_iterator(m_dir))
            left.insert(entry.path().filename().string());
        const std::set<std::string> expected = headerWasThere ? std::set<std::string>{"usp_Ping.h", "usp_Ping.cpp"}
                                                              : std::set<std::string>{"usp_Ping.cpp"};
        EXPECT_EQ(left, expected) << "no kept copy, temporary file or lock file is left";
    }
}

// A file the caller found unchanged is looked at again while the folder is
// held for its partner: one that another run changed meanwhile is written
// with the pair (replaced when the caller may replace it, else refused and
// nothing placed), so that the pair never ends up half of each run.
TEST_F(CreationFiles, AnUnchangedFileThatChangedMeanwhileIsWrittenWithItsPair)
{
    const RenderedWrapper rendered = RenderWrapperFiles(m_settings, m_description);
    const std::string d = m_settings.request.m_strDestPath;
    const struct {
        const char* label;
        bool replace;
        bool success;
        const char* header;  // afterwards
    } cases[] = {
        {"may replace", true, true, nullptr},
        {"may not replace", false, false, "another run's"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        fs::remove_all(m_dir);
        fs::create_directory(m_dir);
        std::ofstream(m_dir / "usp_Ping.h", std::ios::binary) << "another run's";
        const CreationReport report = PlaceWrapperFiles(d, "usp_Ping.h", "usp_Ping.cpp", rendered,
                                                        {c.replace, false}, nullptr, {true, false});
        EXPECT_EQ(report.success, c.success) << report.text;
        EXPECT_EQ(ReadBytes(m_dir / "usp_Ping.h"), c.header ? std::string(c.header) : rendered.header);
        EXPECT_EQ(fs::exists(m_dir / "usp_Ping.cpp"), c.success);
    }
    // Still unchanged: only the partner is written, and the report says which is which.
    fs::remove_all(m_dir);
    fs::create_directory(m_dir);
    std::ofstream(m_dir / "usp_Ping.h", std::ios::binary) << rendered.header;
    const CreationReport report =
        PlaceWrapperFiles(d, "usp_Ping.h", "usp_Ping.cpp", rendered, {}, nullptr, {true, false});
    EXPECT_TRUE(report.success);
    EXPECT_EQ(report.text, "Following files has been created:\n\n" + d + "usp_Ping.cpp\n" +
                               "Following files are up to date:\n\n" + d + "usp_Ping.h\n");
}

TEST_F(CreationFiles, ABlankProcedureNameWritesNothing)
{
    for (const char* name : {"", "   "}) {
        SCOPED_TRACE(std::string("name \"") + name + "\"");
        SetProcedureNames(m_settings.request, name);
        const WrapperFileNames names = DefaultFileNames(m_settings.request.m_strProcName);
        m_settings.request.m_strHeaderFile = names.headerFile;
        m_settings.request.m_strSourceFile = names.sourceFile;
        const CreationReport report = WriteWrapperFiles(m_settings, m_description);
        EXPECT_FALSE(report.success);
        EXPECT_EQ(report.text, "No wrapper class was created: the procedure name is empty.\n");
        EXPECT_TRUE(fs::is_empty(m_dir));
    }
}

TEST_F(CreationFiles, RenderingGivesTheBytesOfTheFilesAndTouchesNoFile)
{
    m_description.parameters = {{"@RETURN_VALUE", Direction::ReturnValue, "", {}, 0}};
    m_description.resultColumns = {{"Id", "Integer", {}}};
    const RenderedWrapper rendered = RenderWrapperFiles(m_settings, m_description);
    EXPECT_TRUE(fs::is_empty(m_dir));

    ASSERT_TRUE(WriteWrapperFiles(m_settings, m_description).success);
    auto read = [](const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_EQ(rendered.header, read(m_dir / "usp_Ping.h"));
    EXPECT_EQ(rendered.source, read(m_dir / "usp_Ping.cpp"));
    EXPECT_NE(rendered.source.find("GetNextRecordSet(usp_Ping_RecordSet_Type &recSet)"), std::string::npos);
}

}  // namespace
}  // namespace tolvane
