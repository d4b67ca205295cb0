// Catalogue names are data: a quote, backslash, line break, control byte or
// printf directive in a name must neither break a string literal, nor start
// a new line of generated code, nor act as a format, nor steer a file out of
// the chosen folder.

#include <algorithm>

#include <nlohmann/json.hpp>

#include "CliFixture.h"

namespace fs = std::filesystem;
using namespace tolvane::test;
using nlohmann::json;

namespace {

json Parameter(const std::string& name, const std::string& direction, const std::string& type,
               const std::string& size, int odbcType)
{
    return {{"name", name}, {"direction", direction}, {"type", type}, {"size", size},
            {"odbcType", odbcType}};
}

const json kReturnValue = Parameter("@RETURN_VALUE", "RETURN_VALUE", "int", "4", 4);

// Every control byte left in a generated file is a TAB or half of a CR LF,
// and the file ends with a CR LF.
void ExpectCleanLineStructure(const std::string& file, const std::string& bytes)
{
    for (size_t i = 0; i < bytes.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c >= 0x20 || c == '\t')
            continue;
        const bool crOfCrLf = c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n';
        const bool lfOfCrLf = c == '\n' && i > 0 && bytes[i - 1] == '\r';
        if (!crOfCrLf && !lfOfCrLf) {
            ADD_FAILURE() << file << ": stray control byte " << int(c) << " at offset " << i;
            return;
        }
    }
    EXPECT_TRUE(bytes.size() >= 2 && bytes.compare(bytes.size() - 2, 2, "\r\n") == 0)
        << file << " does not end with CR LF";
}

void ExpectLines(const std::string& file, const std::string& bytes,
                 const std::vector<std::string>& wanted)
{
    const std::vector<std::string> lines = GeneratedLines(bytes);
    for (const std::string& line : wanted)
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end())
            << file << " lacks the line\n[" << line << "]\nfile:\n" << bytes;
}

struct ProcedureNameCase {
    const char* label;
    std::string name;
    std::string stem;                       // of the two file names
    std::vector<std::string> headerLines;
    std::vector<std::string> sourceLines;
};

const ProcedureNameCase kProcedureNames[] = {
    {"double_quote", "Say \"Hi\"", "Say_Hi_",
     {"class CSay_Hi_ : public CADOStoredProc"},
     {"#include \"Say_Hi_.h\"", "        if (Initialize( _T(\"[Say \\\"Hi\\\"]\"), pDB)) {"}},
    {"backslash", "Dept\\Sales", "Dept_Sales",
     {"class CDept_Sales : public CADOStoredProc"},
     {"#include \"Dept_Sales.h\"", "        if (Initialize( _T(\"[Dept\\\\Sales]\"), pDB)) {"}},
    {"line_feed", "Line\nBreak", "Line_Break",
     {"#if !defined(_CLine_Break_H)", "class CLine_Break : public CADOStoredProc",
      "#endif //!defined(_CLine_Break_H)"},
     {"CLine_Break::CLine_Break()", "        if (Initialize( _T(\"[Line\\nBreak]\"), pDB)) {",
      "void Test_CLine_Break()"}},
    {"carriage_return_and_control_byte", "Car\rRet\002urn", "Car_Ret_urn",
     {"class CCar_Ret_urn : public CADOStoredProc"},
     {"        if (Initialize( _T(\"[Car\\rRet\\002urn]\"), pDB)) {"}},
    {"printf_directives", "usp_%s%n%d", "usp_%s%n%d",
     {"class Cusp__s_n_d : public CADOStoredProc"},
     {"#include \"usp_%s%n%d.h\"", "        if (Initialize( _T(\"[usp_%s%n%d]\"), pDB)) {",
      "void Test_Cusp__s_n_d()"}},
    {"parent_folder", "../../escape", ".._.._escape",
     {"class C______escape : public CADOStoredProc"},
     {"#include \".._.._escape.h\"", "        if (Initialize( _T(\"[../../escape]\"), pDB)) {"}},
    {"dot_dot", "..", "..", {"class C__ : public CADOStoredProc"}, {"#include \"...h\""}},
    {"every_reserved_character", "a/b\\c:d*e?f\"g<h>i|j\001k\tl", "a_b_c_d_e_f_g_h_i_j_k_l",
     {"class Ca_b_c_d_e_f_g_h_i_j_k_l : public CADOStoredProc"},
     {"        if (Initialize( _T(\"[a/b\\\\c:d*e?f\\\"g<h>i|j\\001k\tl]\"), pDB)) {"}},
    {"blanks", "  Order  Totals ", "OrderTotals",
     {"class COrderTotals : public CADOStoredProc"},
     {"        if (Initialize( _T(\"[  Order  Totals ]\"), pDB)) {"}},
};

void PrintTo(const ProcedureNameCase& c, std::ostream* os) { *os << c.label; }

class ProcedureNames : public CliTest, public ::testing::WithParamInterface<ProcedureNameCase> {};

TEST_P(ProcedureNames, StayDataInTextAndFileNames)
{
    const ProcedureNameCase& c = GetParam();
    WriteCatalogue(json{{"database", "Sales"},
                        {"login", "app"},
                        {"procedures", {{{"name", c.name}, {"parameters", {kReturnValue}}}}}}
                       .dump());
    const std::string header = c.stem + ".h";
    const std::string source = c.stem + ".cpp";

    const ProcessResult run = Generate({"--all"});
    ASSERT_EQ(run.exitCode, 0) << run.Describe();
    EXPECT_EQ(run.out, CreatedReport(OutPath(header), OutPath(source)));

    // Both files inside --out under their safe names, nothing anywhere else.
    EXPECT_EQ(ListTree(m_root.path()),
              (std::set<std::string>{"catalogue.json", "out", "out/" + header, "out/" + source}));
    if (!fs::exists(m_out / header) || !fs::exists(m_out / source))
        return;

    const std::string headerBytes = ReadOut(header);
    const std::string sourceBytes = ReadOut(source);
    ExpectCleanLineStructure(header, headerBytes);
    ExpectCleanLineStructure(source, sourceBytes);
    ExpectLines(header, headerBytes, c.headerLines);
    ExpectLines(source, sourceBytes, c.sourceLines);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProcedureNames, ::testing::ValuesIn(kProcedureNames),
                         [](const auto& info) { return std::string(info.param.label); });

// Parameter and column names, types, sizes and the connection values, in
// both call styles. Widths are counted in bytes of the raw names, before any
// escaping: "@RETURN_VALUE" makes the AdParam width 13.
class ParameterNames : public CliTest {
protected:
    void SetUp() override
    {
        CliTest::SetUp();
        const json procedure = {
            {"name", "usp_Params"},
            {"parameters",
             {kReturnValue,
              Parameter("@Say\"Hi\"", "INPUT", "int", "4", 4),
              Parameter("@Back\\slash", "INPUT", "varchar", "20", 12),
              Parameter("@New\nLine", "OUTPUT", "int", "4", 4),
              Parameter("@Pct%s%n", "INPUT", "int", "4", 4),
              Parameter("@Ctl\001X\tY", "INPUT", "int", "4", 4),
              Parameter("@Gr\xC3\xB6\xC3\x9F" "e", "INPUT", "int", "4", 4),
              Parameter("@Odd", "INPUT", "in\nt", "4\n2", 4)}},
            {"resultColumns",
             {{{"name", "Qty\nSold"}, {"type", "Integer"}, {"size", "4"}},
              {{"name", "Say \"Hi\""}, {"type", "VarChar"}, {"size", "10"}}}}};
        WriteCatalogue(json{{"database", "Sa\"les"}, {"login", "dom\\user"},
                            {"procedures", {procedure}}}
                           .dump());
    }

    // Runs one call style and checks what both styles share.
    void GenerateChecked(const std::string& callStyle)
    {
        const ProcessResult run =
            Generate({"--all", "--call-style", callStyle, "--password-env", "TOLVANE_CLI_ODD_PW"},
                     WithEnv("TOLVANE_CLI_ODD_PW", "p\"w\\1\n"));
        ASSERT_EQ(run.exitCode, 0) << run.Describe();
        m_header = ReadOut("usp_Params.h");
        m_source = ReadOut("usp_Params.cpp");
        ExpectCleanLineStructure("usp_Params.h", m_header);
        ExpectCleanLineStructure("usp_Params.cpp", m_source);
        ExpectLines("usp_Params.h", m_header,
                    {"    _variant_t vQty_Sold; // Integer",
                     "    _variant_t vSay_Hi_;  // VarChar"});
        ExpectLines("usp_Params.cpp", m_source, {
            AdParam("_T(\"Say\\\"Hi\\\"\")", 6, "adInteger", "adParamInput", "4"),
            AdParam("_T(\"Back\\\\slash\")", 3, "adVarChar", "adParamInput", "20"),
            AdParam("_T(\"New\\nLine\")", 5, "adInteger", "adParamOutput", "4"),
            AdParam("_T(\"Pct%s%n\")", 6, "adInteger", "adParamInput", "4"),
            AdParam("_T(\"Ctl\\001X\tY\")", 6, "adInteger", "adParamInput", "4"),
            AdParam("_T(\"Gr\xC3\xB6\xC3\x9F" "e\")", 6, "adInteger", "adParamInput", "4"),
            AdParam("_T(\"Odd\")", 10, "adInteger", "adParamInput", "0"),
            "        if (Initialize( _T(\"[usp_Params]\"), _T(\"Sa\\\"les\"), _T(\"dom\\\\user\"), "
            "_T(\"p\\\"w\\\\1\\n\")) ) {",
            "                recSet.vQty_Sold = m_pRS->Fields->GetItem( _T(\"Qty\\nSold\"))->Value;",
            "                recSet.vSay_Hi_  = m_pRS->Fields->GetItem( _T(\"Say \\\"Hi\\\"\"))->Value;",
            "                    vRec = rRec.vQty_Sold; // Integer",
            "                    vRec = rRec.vSay_Hi_;  // VarChar(10)",
        });
    }

    static std::string AdParam(const std::string& literal, int fill, const std::string& type,
                               const std::string& direction, const std::string& size)
    {
        return "    bRc &= AdParam( " + literal + "," + std::string(fill, ' ') + " " + type + ", " +
               direction + ", " + size + ");";
    }

    std::string m_header;
    std::string m_source;
};

TEST_F(ParameterNames, ByName)
{
    GenerateChecked("name");
    ExpectLines("usp_Params.h", m_header, {
        "  //@Say\"Hi\": int (4)",
        "    bool Set_Say_Hi_(const _variant_t &vValue);",
        "  //@Back_slash: varchar (20)",
        "    bool Set_Back_slash(const _variant_t &vValue);",
        "  //@New_Line: int (4)",
        "    bool Get_New_Line(_variant_t &vValue);",
        "  //@Pct%s%n: int (4)",
        "    bool Set_Pct_s_n(const _variant_t &vValue);",
        "  //@Ctl_X\tY: int (4)",
        "    bool Set_Ctl_X_Y(const _variant_t &vValue);",
        "    bool Set_Gr\xC3\xB6\xC3\x9F" "e(const _variant_t &vValue);",
        "  //@Odd: in_t (4_2)",
    });
    ExpectLines("usp_Params.cpp", m_source, {
        "bool Cusp_Params::Set_Say_Hi_(const _variant_t &vValue /* int */)",
        "    return SetParam(_T(\"Say\\\"Hi\\\"\"), vValue);",
        "    return SetParam(_T(\"Back\\\\slash\"), vValue);",
        "bool Cusp_Params::Get_New_Line(_variant_t &vValue /* int */)",
        "    return GetParam(_T(\"New\\nLine\"), vValue);",
        "    return SetParam(_T(\"Pct%s%n\"), vValue);",
        "bool Cusp_Params::Set_Ctl_X_Y(const _variant_t &vValue /* int */)",
        "    return SetParam(_T(\"Ctl\\001X\tY\"), vValue);",
        "    return SetParam(_T(\"Gr\xC3\xB6\xC3\x9F" "e\"), vValue);",
        "bool Cusp_Params::Set_Odd(const _variant_t &vValue /* in_t */)",
        // Example: input width 10 (Back\slash), output width 8 (New<LF>Line).
        "            usp.Set_Say_Hi_   ( vIn); // int",
        "            usp.Set_Back_slash( vIn); // varchar(20)",
        "            usp.Set_Pct_s_n   ( vIn); // int",
        "            usp.Set_Ctl_X_Y   ( vIn); // int",
        "            usp.Set_Gr\xC3\xB6\xC3\x9F" "e   ( vIn); // int",
        "            usp.Set_Odd       ( vIn); // in_t",
        "                usp.Get_New_Line( vOut); // int",
    });
}

TEST_F(ParameterNames, ByIndex)
{
    GenerateChecked("index");
    ExpectLines("usp_Params.cpp", m_source, {
        "            usp.SetParam( _T(\"Say\\\"Hi\\\"\"),    vIn); // int",
        "            usp.SetParam( _T(\"Back\\\\slash\"), vIn); // varchar(20)",
        "            usp.SetParam( _T(\"Pct%s%n\"),    vIn); // int",
        "            usp.SetParam( _T(\"Ctl\\001X\tY\"),    vIn); // int",
        "            usp.SetParam( _T(\"Gr\xC3\xB6\xC3\x9F" "e\"),    vIn); // int",
        "            usp.SetParam( _T(\"Odd\"),        vIn); // in_t",
        "                usp.GetParam( _T(\"New\\nLine\"), vOut); // int",
    });
    EXPECT_FALSE(Contains(m_header, "bool Set_")) << m_header;
    EXPECT_FALSE(Contains(m_header, "bool Get_")) << m_header;
    EXPECT_FALSE(Contains(m_source, "::Set_")) << m_source;
    EXPECT_FALSE(Contains(m_source, "::Get_")) << m_source;
}

}  // namespace
