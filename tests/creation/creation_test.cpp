#include "creation/CreationCommand.h"
#include "generator/lists/RowTable.h"
#include "generator/settings/WrapperSettings.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace tolvane {
namespace {

namespace fs = std::filesystem;

TEST(CreationNames, DerivedFromTheProcedureBoxText)
{
    WrapperSettings s;
    SetProcedureNames(s, "Order Totals");
    EXPECT_EQ(s.m_strProcNameQuoted, "[Order Totals]");
    EXPECT_EQ(s.m_strProcName, "OrderTotals");
    EXPECT_EQ(s.m_strClassName, "COrderTotals");
    const WrapperFileNames names = DefaultFileNames(s.m_strProcName);
    EXPECT_EQ(names.className, "COrderTotals");
    EXPECT_EQ(names.headerFile, "OrderTotals.h");
    EXPECT_EQ(names.sourceFile, "OrderTotals.cpp");

    // A ']' of the name cannot close the brackets.
    SetProcedureNames(s, "Archive]Orders");
    EXPECT_EQ(s.m_strProcNameQuoted, "[Archive]]Orders]");
    EXPECT_EQ(s.m_strClassName, "CArchive_Orders");
}

TEST(CreationNames, FileNamesStayInTheFolderAndTheClassNameIsAnIdentifier)
{
    const WrapperFileNames names = DefaultFileNames("../x/y");
    EXPECT_EQ(names.headerFile, ".._x_y.h");
    EXPECT_EQ(names.sourceFile, ".._x_y.cpp");
    EXPECT_EQ(names.className, "C___x_y");
}

TEST(CreationNames, DestinationGetsOneSeparator)
{
    EXPECT_EQ(DestinationPrefix(""), "");
    EXPECT_EQ(DestinationPrefix("/tmp/out"), "/tmp/out/");
    EXPECT_EQ(DestinationPrefix("/tmp/out/"), "/tmp/out/");
    EXPECT_EQ(DestinationPrefix("rel"), "rel/");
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
        m_settings.m_strDestPath = DestinationPrefix(m_dir.string());
        SetProcedureNames(m_settings, "usp_Ping");
        const WrapperFileNames names = DefaultFileNames(m_settings.m_strProcName);
        m_settings.m_strHeaderFile = names.headerFile;
        m_settings.m_strSourceFile = names.sourceFile;
        m_settings.m_pParamList = &m_params;
        m_settings.m_pResultList = &m_results;
    }
    test::TempDir m_tmp;
    const fs::path m_dir = m_tmp.path();
    WrapperSettings m_settings;
    RowTable m_params{5};
    RowTable m_results{4};
};

TEST_F(CreationFiles, ExistenceCountsFoldersAndDeletionRemovesOnlyWhatExists)
{
    const std::string d = m_settings.m_strDestPath;
    std::ofstream(d + "usp_Ping.h") << "x";
    EXPECT_TRUE(FileExists(d + "usp_Ping.h"));
    EXPECT_TRUE(FileExists(m_dir.string()));
    EXPECT_FALSE(FileExists(d + "usp_Ping.cpp"));
    const ExistingFiles existing = FindExistingFiles(d, "usp_Ping.h", "usp_Ping.cpp");
    EXPECT_TRUE(existing.header);
    EXPECT_FALSE(existing.source);
    DeleteExistingFiles(d, "usp_Ping.h", "usp_Ping.cpp", existing);
    EXPECT_FALSE(FileExists(d + "usp_Ping.h"));
}

TEST_F(CreationFiles, SuccessReportNamesBothPaths)
{
    const CreationReport report = WriteWrapperFiles(m_settings);
    const std::string d = m_settings.m_strDestPath;
    EXPECT_TRUE(report.success);
    EXPECT_EQ(report.style, kStyleInformation);
    EXPECT_EQ(report.text, "Following files has been created:\n\n" + d + "usp_Ping.h\n" + d + "usp_Ping.cpp\n");
}

TEST_F(CreationFiles, HeaderFailureSkipsTheSource)
{
    m_settings.m_strDestPath = m_settings.m_strDestPath + "missing/";
    const CreationReport report = WriteWrapperFiles(m_settings);
    EXPECT_FALSE(report.success);
    EXPECT_EQ(report.style, kStyleError);
    EXPECT_EQ(report.text, "Following file could not be created:\n\n" + m_settings.m_strDestPath + "usp_Ping.h\n");
}

TEST_F(CreationFiles, SourceFailureNamesTheSourceAndKeepsTheHeader)
{
    // A folder where the source file should be makes its open fail.
    fs::create_directory(m_dir / "usp_Ping.cpp");
    const CreationReport report = WriteWrapperFiles(m_settings);
    EXPECT_FALSE(report.success);
    EXPECT_EQ(report.text, "Following file could not be created:\n\n" + m_settings.m_strDestPath + "usp_Ping.cpp\n");
    EXPECT_TRUE(fs::is_regular_file(m_dir / "usp_Ping.h"));
}

TEST_F(CreationFiles, RenderingGivesTheBytesOfTheFilesAndTouchesNoFile)
{
    m_params.InsertItem("0");
    m_params.SetItemText(0, 1, "@RETURN_VALUE");
    m_results.InsertItem("0");
    m_results.SetItemText(0, 1, "Id");
    m_results.SetItemText(0, 2, "Integer");
    const RenderedWrapper rendered = RenderWrapperFiles(m_settings);
    EXPECT_TRUE(fs::is_empty(m_dir));

    ASSERT_TRUE(WriteWrapperFiles(m_settings).success);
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
