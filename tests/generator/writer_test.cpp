#include "description/DescriptionLists.h"
#include "description/RowTable.h"
#include "generator/render/RenderWrapper.h"
#include "generator/settings/WrapperSettings.h"
#include "generator/writer/WrapperWriter.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace tolvane {
namespace {

namespace fs = std::filesystem;

class WriterTest : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return (m_dir / name).string(); }
    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void PrepareSettings(WrapperSettings& s, const std::string& proc)
    {
        s.m_strDestPath = m_dir.string() + "/";
        s.m_strProcName = proc;
        s.m_strProcNameQuoted = "[" + proc + "]";
        s.m_strClassName = "C" + proc;
        s.m_strHeaderFile = proc + ".h";
        s.m_strSourceFile = proc + ".cpp";
        s.m_pParamList = &m_params;
        s.m_pResultList = &m_results;
    }

    test::TempDir m_tmp;
    const fs::path m_dir = m_tmp.path();
    RowTable m_params{5};
    RowTable m_results{4};
};

TEST_F(WriterTest, EveryLineEndsWithCrLfAndArgumentsAreNeverFormats)
{
    WrapperWriter w;
    ASSERT_TRUE(w.OpenForWriting(Path("f.txt")));
    w.WriteLine("a %s b", "100%s%d");
    w.WriteLine("%s|%s|%s|%s", "1", "", "3", "4");
    w.WriteLine("line %s", "x\ry");
    w.WriteNewLine();
    w.WriteLine("last");
    ASSERT_TRUE(w.Close());
    EXPECT_EQ(Read(Path("f.txt")), "a 100%s%d b\r\n1||3|4\r\nline x_y\r\n\r\nlast\r\n");
}

TEST_F(WriterTest, OpeningEmptiesAnExistingFileAndFailsInAMissingFolder)
{
    std::ofstream(Path("old.txt")) << "previous content that is longer";
    WrapperWriter w;
    ASSERT_TRUE(w.OpenForWriting(Path("old.txt")));
    w.WriteLine("new");
    ASSERT_TRUE(w.Close());
    EXPECT_EQ(Read(Path("old.txt")), "new\r\n");

    EXPECT_FALSE(w.OpenForWriting(Path("missing/file.h")));
    EXPECT_FALSE(fs::exists(Path("missing")));
}

TEST_F(WriterTest, AWriteThatFailsAfterTheOpenFailsTheFileStep)
{
#ifdef _WIN32
    GTEST_SKIP() << "needs /dev/full, a Linux device that fails every write";
#endif
    WrapperSettings s;
    PrepareSettings(s, "full");
    s.m_strDestPath = "/dev/";
    s.m_strHeaderFile = "full";
    s.m_strSourceFile = "full";
    WrapperWriter w;
    EXPECT_FALSE(w.WriteHeaderFile(s));
    EXPECT_FALSE(w.WriteSourceFile(s));
}

TEST_F(WriterTest, RecordTypeNameIsKeptWhenTheNextProcedureHasNoColumns)
{
    WrapperSettings s;
    PrepareSettings(s, "usp_First");
    const int row = m_results.InsertItem("0");
    m_results.SetItemText(row, 1, "Id");
    m_results.SetItemText(row, 2, "Integer");
    WrapperWriter w;
    ASSERT_TRUE(w.WriteHeaderFile(s));
    EXPECT_EQ(s.m_strRecordSetType, "usp_First_RecordSet_Type");

    m_results.DeleteAllItems();
    PrepareSettings(s, "usp_Second");
    ASSERT_TRUE(w.WriteHeaderFile(s));
    EXPECT_EQ(s.m_strRecordSetType, "usp_First_RecordSet_Type");
    EXPECT_EQ(Read(Path("usp_Second.h")).find("RecordSet"), std::string::npos);

    // A header that cannot be opened leaves it alone too.
    m_results.InsertItem("0");
    s.m_strDestPath = Path("missing") + "/";
    EXPECT_FALSE(w.WriteHeaderFile(s));
    EXPECT_EQ(s.m_strRecordSetType, "usp_First_RecordSet_Type");
}

TEST_F(WriterTest, EmptyParameterListStillWritesTheReturnValueLine)
{
    WrapperSettings s;
    PrepareSettings(s, "usp_None");
    s.m_bCallByName = true;
    WrapperWriter w;
    ASSERT_TRUE(w.WriteHeaderFile(s));
    ASSERT_TRUE(w.WriteSourceFile(s));
    const std::string source = Read(Path("usp_None.cpp"));
    EXPECT_NE(source.find("\r\n    bRc &= AdParam( _T(\"\"), adInteger, adParamReturnValue, 4);\r\n    return bRc;\r\n"),
              std::string::npos);
    EXPECT_EQ(source.find("Set_"), std::string::npos);
    EXPECT_EQ(source.find("Get_"), std::string::npos);
    // Every line feed belongs to a CR LF.
    for (std::size_t i = source.find('\n'); i != std::string::npos; i = source.find('\n', i + 1))
        ASSERT_EQ(source[i - 1], '\r') << "at byte " << i;
}

TEST_F(WriterTest, ValuesInLiteralsAreEscapedButAlignedOnTheirRawLength)
{
    WrapperSettings s;
    PrepareSettings(s, "q");
    s.m_strProcNameQuoted = "[a\"b]";
    s.m_strSelectedDB = "D\\B";
    s.m_strUserId = "u\nser";
    s.m_strPassword = "p\"w";
    const char* names[] = {"@RETURN_VALUE", "@x\"y", "@a"};
    for (const char* name : names) {
        const int row = m_params.InsertItem("");
        m_params.SetItemText(row, 1, name);
        m_params.SetItemText(row, 2, row == 0 ? "RETURN_VALUE" : "INPUT");
        m_params.SetItemText(row, 4, "4");
        m_params.SetItemData(row, 4);
    }
    WrapperWriter w;
    ASSERT_TRUE(w.WriteSourceFile(s));
    const std::string source = Read(Path("q.cpp"));
    EXPECT_NE(source.find("Initialize( _T(\"[a\\\"b]\"), _T(\"D\\\\B\"), _T(\"u\\nser\"), _T(\"p\\\"w\")) )"),
              std::string::npos);
    // W = 13 ("@RETURN_VALUE"); x"y is 3 bytes raw, so 10 blanks follow the comma.
    // The format adds one more blank before the type token.
    EXPECT_NE(source.find("AdParam( _T(\"x\\\"y\")," + std::string(10 + 1, ' ') + "adInteger, adParamInput, 4);"),
              std::string::npos);
    EXPECT_NE(source.find("AdParam( _T(\"a\")," + std::string(12 + 1, ' ') + "adInteger, adParamInput, 4);"),
              std::string::npos);
}

TEST_F(WriterTest, OneRenderingGivesTheBytesOfBothFileStepsAndTheRecordType)
{
    ProcedureDescription d;
    d.parameters = {{"@RETURN_VALUE", Direction::ReturnValue, "int", ListedSize::Of(4), odbc::kInteger},
                    {"@Region Name", Direction::Input, "nvarchar", ListedSize::OfText("abc"), odbc::kWVarChar},
                    {"@Total", Direction::Output, "money", ListedSize::Of(8), odbc::kDecimal}};
    d.resultColumns = {{"Order Date", "DBTimeStamp", ListedSize::Of(16)}, {"", "Integer", ListedSize::Of(4)}};
    const ParameterList parameters(d);
    const ResultColumnList columns(d);
    for (const bool byName : {true, false}) {
        WrapperSettings s;
        PrepareSettings(s, "usp_Both");
        s.m_bCallByName = byName;
        s.m_strPassword = "pw";
        s.m_pParamList = &parameters;
        s.m_pResultList = &columns;
        WrapperWriter w;
        ASSERT_TRUE(w.WriteHeaderFile(s));
        ASSERT_TRUE(w.WriteSourceFile(s));

        const RenderedWrapper rendered = RenderWrapper(d, GenerationOptionsOf(s));
        EXPECT_EQ(rendered.header, Read(Path("usp_Both.h"))) << byName;
        EXPECT_EQ(rendered.source, Read(Path("usp_Both.cpp"))) << byName;
        EXPECT_EQ(rendered.recordSetType, s.m_strRecordSetType);
        EXPECT_EQ(rendered.recordSetType, "usp_Both_RecordSet_Type");
    }
    d.resultColumns.clear();
    EXPECT_EQ(RenderWrapper(d, GenerationOptions{}).recordSetType, "");
}

}  // namespace
}  // namespace tolvane
