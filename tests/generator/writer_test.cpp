#include "generator/render/RenderWrapper.h"
#include "generator/settings/WrapperSettings.h"
#include "generator/writer/WrapperWriter.h"

#include <gtest/gtest.h>

#include <string>

namespace tolvane {
namespace {

class WriterTest : public ::testing::Test {
protected:
    static void PrepareSettings(WrapperSettings& s, const std::string& proc)
    {
        s.request.m_strProcName = proc;
        s.request.m_strProcNameQuoted = "[" + proc + "]";
        s.request.m_strClassName = "C" + proc;
        s.request.m_strHeaderFile = proc + ".h";
        s.request.m_strSourceFile = proc + ".cpp";
    }
};

TEST_F(WriterTest, EveryLineEndsWithCrLfAndArgumentsAreNeverFormats)
{
    WrapperWriter w;
    w.BeginText();
    w.WriteLine("a %s b", "100%s%d");
    w.WriteLine("%s|%s|%s|%s", "1", "", "3", "4");
    w.WriteLine("line %s", "x\ry");
    w.WriteNewLine();
    w.WriteLine("last");
    EXPECT_EQ(w.TakeText(), "a 100%s%d b\r\n1||3|4\r\nline x_y\r\n\r\nlast\r\n");
    // A new text starts empty.
    w.BeginText();
    w.WriteLine("next");
    EXPECT_EQ(w.TakeText(), "next\r\n");
}

TEST_F(WriterTest, EmptyParameterListStillWritesTheReturnValueLine)
{
    WrapperSettings s;
    PrepareSettings(s, "usp_None");
    s.request.m_bCallByName = true;
    const std::string source = RenderWrapper(ProcedureDescription{}, GenerationOptionsOf(s)).source;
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
    s.request.m_strProcNameQuoted = "[a\"b]";
    s.connection.m_strSelectedDB = "D\\B";
    s.connection.m_strUserId = "u\nser";
    s.connection.m_strPassword = "p\"w";
    ProcedureDescription d;
    for (const char* name : {"@RETURN_VALUE", "@x\"y", "@a"})
        d.parameters.push_back({name, d.parameters.empty() ? Direction::ReturnValue : Direction::Input, "",
                                ListedSize::Of(4), odbc::kInteger});
    const std::string source = RenderWrapper(d, GenerationOptionsOf(s)).source;
    EXPECT_NE(source.find("Initialize( _T(\"[a\\\"b]\"), _T(\"D\\\\B\"), _T(\"u\\nser\"), _T(\"p\\\"w\")) )"),
              std::string::npos);
    // W = 13 ("@RETURN_VALUE"); x"y is 3 bytes raw, so 10 blanks follow the comma.
    // The format adds one more blank before the type token.
    EXPECT_NE(source.find("AdParam( _T(\"x\\\"y\")," + std::string(10 + 1, ' ') + "adInteger, adParamInput, 4);"),
              std::string::npos);
    EXPECT_NE(source.find("AdParam( _T(\"a\")," + std::string(12 + 1, ' ') + "adInteger, adParamInput, 4);"),
              std::string::npos);
}

// The record type is named once, from the class name, and only a procedure
// with result columns has one; the size argument is the listed size's number.
TEST_F(WriterTest, OneRenderingNamesTheRecordTypeInBothFilesOnlyWithColumns)
{
    ProcedureDescription d;
    d.parameters = {{"@RETURN_VALUE", Direction::ReturnValue, "int", ListedSize::Of(4), odbc::kInteger},
                    {"@Region Name", Direction::Input, "nvarchar", ListedSize::OfText("abc"), odbc::kWVarChar},
                    {"@Total", Direction::Output, "money", ListedSize::OfText("008"), odbc::kDecimal}};
    d.resultColumns = {{"Order Date", "DBTimeStamp", ListedSize::Of(16)}, {"", "Integer", ListedSize::Of(4)}};
    for (const bool byName : {true, false}) {
        WrapperSettings s;
        PrepareSettings(s, "usp_Both");
        s.request.m_bCallByName = byName;
        const RenderedWrapper rendered = RenderWrapper(d, GenerationOptionsOf(s));
        EXPECT_EQ(rendered.recordSetType, "usp_Both_RecordSet_Type");
        EXPECT_NE(rendered.header.find("} usp_Both_RecordSet_Type;"), std::string::npos) << byName;
        EXPECT_NE(rendered.source.find("GetNextRecordSet(usp_Both_RecordSet_Type &recSet)"), std::string::npos)
            << byName;
        // The accessors' comments show the size as listed, the call passes its number.
        EXPECT_EQ(rendered.header.find("//@RegionName: nvarchar (abc)") != std::string::npos, byName);
        EXPECT_NE(rendered.source.find("adVarWChar, adParamInput, 0);"), std::string::npos) << byName;
        EXPECT_NE(rendered.source.find("adCurrency, adParamOutput, 8);"), std::string::npos) << byName;
    }
    d.resultColumns.clear();
    const RenderedWrapper none = RenderWrapper(d, GenerationOptions{});
    EXPECT_EQ(none.recordSetType, "");
    EXPECT_EQ(none.header.find("RecordSet"), std::string::npos);
    EXPECT_EQ(none.source.find("RecordSet"), std::string::npos);
}

}  // namespace
}  // namespace tolvane
