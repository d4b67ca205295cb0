#include "generator/naming/Identifiers.h"
#include "generator/text/TextSafety.h"
#include "generator/writer/WrapperWriter.h"

#include <gtest/gtest.h>

#include <vector>

namespace tolvane {
namespace {

TEST(Naming, ParamIdentifierDropsBlanksThenLeadingAtSigns)
{
    const WrapperWriter w;
    const struct { const char* name; const char* id; } cases[] = {
        {"@my param", "myparam"}, {"@", ""}, {"", ""}, {"@@Begin Date", "BeginDate"},
        {" @ x", "x"}, {"@a@b", "a@b"}, {"@\tTab", "\tTab"}, {"NoAt", "NoAt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(w.ParamIdentifier(c.name), c.id) << "name '" << c.name << "'";
}

TEST(Naming, TextLiteralEscapesWhatWouldBreakTheLiteral)
{
    const WrapperWriter w;
    const struct { std::string text; std::string literal; } cases[] = {
        {"abc", "_T(\"abc\")"},
        {"", "_T(\"\")"},
        {"a\"b", "_T(\"a\\\"b\")"},
        {"a\\b", "_T(\"a\\\\b\")"},
        {"a\nb\rc", "_T(\"a\\nb\\rc\")"},
        {std::string("a\x01" "7", 3), "_T(\"a\\0017\")"},
        {"tab\there", "_T(\"tab\there\")"},
        {"100%s", "_T(\"100%s\")"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(w.TextLiteral(c.text), c.literal) << "text '" << c.text << "'";
}

TEST(Naming, BlanksOfZeroOrLessAreEmpty)
{
    const WrapperWriter w;
    EXPECT_EQ(w.Blanks(3), "   ");
    EXPECT_EQ(w.Blanks(0), "");
    EXPECT_EQ(w.Blanks(-4), "");
}

TEST(Naming, SqlTypeWithSizeOnlyForVarTypes)
{
    const WrapperWriter w;
    const struct { const char* type; const char* size; const char* text; } cases[] = {
        {"nvarchar", "50", "nvarchar(50)"}, {"VarChar", "16", "VarChar(16)"}, {"int", "4", "int"},
        {"sql_variant", "8016", "sql_variant(8016)"}, {"varbinary", "", "varbinary()"},
        {"VarWChar", "40", "VarWChar(40)"}, {"char", "10", "char"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(w.SqlTypeWithSize(c.type, c.size), c.text) << c.type;
}

TEST(Naming, CodeOutsideLiteralsStaysOnOneLine)
{
    EXPECT_EQ(KeepOnOneLine("a\nb\rc\td"), "a_b_c\td");
    EXPECT_EQ(KeepOnOneLine(std::string("x\0y", 3)), "x_y");
}

TEST(Naming, CatalogueNamesBecomeIdentifierTails)
{
    const struct { std::string name; std::string id; } cases[] = {
        {"usp_Ping", "usp_Ping"}, {"", ""}, {"Customer'sOrders", "Customer_sOrders"},
        {"usp-Get.Data", "usp_Get_Data"}, {"Total(EUR)", "Total_EUR_"}, {"@Row#", "_Row_"},
        {"Semi;Colon;Name", "Semi_Colon_Name"}, {"a$b\\c\"d", "a_b_c_d"}, {"Tab\tNew\nLine", "Tab_New_Line"},
        {"Archive]Orders", "Archive_Orders"}, {"9Lives", "9Lives"},
        // UTF-8 letters pass byte for byte.
        {"Gr\xC3\xB6\xC3\x9F" "e", "Gr\xC3\xB6\xC3\x9F" "e"}, {"\xD0\x97\xD0\xB0\xD0\xBA\xD0\xB0\xD0\xB7", "\xD0\x97\xD0\xB0\xD0\xBA\xD0\xB0\xD0\xB7"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CppIdentifier(c.name), c.id) << "name '" << c.name << "'";
    EXPECT_EQ(WrapperClassName("usp-Get.Data"), "Cusp_Get_Data");
    EXPECT_EQ(WrapperClassName(""), "C");
}

TEST(Naming, WithoutPrefixRemovesTheFirstMatchingPrefixOnly)
{
    const std::vector<std::string> prefixes = {"usp_", "sp_", "usp"};
    const struct { const char* name; const char* expected; } cases[] = {
        {"usp_Totals", "Totals"},   {"USP_Totals", "Totals"},  {"Usp_tOTALS", "tOTALS"},
        {"sp_usp_Both", "usp_Both"}, {"usp_", "usp_"},           {"uspX", "X"},
        {"GetOrders", "GetOrders"}, {"us", "us"},               {"", ""},
        // ASCII letters only fold: a non-ASCII name is compared as it is.
        {"Ãsp_X", "Ãsp_X"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WithoutPrefix(c.name, prefixes), c.expected) << c.name;
    EXPECT_EQ(WithoutPrefix("usp_Totals", {}), "usp_Totals");
}

TEST(Naming, ARepeatedIdentifierTakesTheSmallestFreeSuffix)
{
    const struct { const char* label; std::vector<std::string> claimed; std::vector<std::string> given; } cases[] = {
        {"distinct", {"a", "b"}, {"a", "b"}},
        {"repeats", {"Id", "Id", "Id"}, {"Id", "Id_2", "Id_3"}},
        {"empty", {"", ""}, {"", "_2"}},
        {"suffix already listed before", {"Id", "Id_2", "Id"}, {"Id", "Id_2", "Id_3"}},
        {"suffix listed after", {"Id", "Id", "Id_2"}, {"Id", "Id_2", "Id_2_2"}},
        {"suffixes of both go on", {"Id", "Id", "Id_2", "Id", "Id_2", "Id_3", "Id"},
         {"Id", "Id_2", "Id_2_2", "Id_3", "Id_2_3", "Id_3_2", "Id_4"}},
        {"exact comparison", {"id", "Id", "ID"}, {"id", "Id", "ID"}},
    };
    for (const auto& c : cases) {
        IdentifierScope scope;
        std::vector<std::string> given;
        for (const std::string& id : c.claimed)
            given.push_back(scope.Claim(id));
        EXPECT_EQ(given, c.given) << c.label;
    }
}

TEST(Naming, CommentTextCannotEndOrExtendTheComment)
{
    const struct { std::string text; std::string comment; } cases[] = {
        {"int", "int"}, {"Money\\", "Money_"}, {"my*/type", "my*_/type"}, {"a**/b", "a**_/b"},
        {"*\\/", "*_/"}, {"/*x*/", "/*x*_/"}, {"a/b*c", "a/b*c"}, {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CommentText(c.text), c.comment) << "text '" << c.text << "'";
}

TEST(Naming, ASizeIsADecimalIntegerOrZeroAndKeepsItsText)
{
    const struct { const char* size; long long value; bool number; } cases[] = {
        {"4", 4, true}, {"8000", 8000, true}, {"0", 0, true}, {"-1", -1, true}, {"+7", 7, true},
        {"010", 10, true}, {"000", 0, true}, {"2147483647", 2147483647, true},
        {"", 0, false}, {"abc", 0, false}, {"4\n2", 0, false}, {"12abc", 0, false}, {"-", 0, false},
        {" 4", 0, false}, {"0x10", 0, false}, {"99999999999999999999", 0, false},
    };
    for (const auto& c : cases) {
        const ListedSize size = ListedSize::OfText(c.size);
        EXPECT_EQ(size.text, c.size);
        EXPECT_EQ(size.value, c.value) << "size '" << c.size << "'";
        EXPECT_EQ(size.IsNumber(), c.number) << "size '" << c.size << "'";
    }
}

TEST(Naming, BracketedNameDoublesClosingBrackets)
{
    EXPECT_EQ(BracketedName("Order Totals"), "[Order Totals]");
    EXPECT_EQ(BracketedName("Archive]Orders"), "[Archive]]Orders]");
    EXPECT_EQ(BracketedName("]]"), "[]]]]]");
    EXPECT_EQ(BracketedName("[x"), "[[x]");
}

TEST(Naming, FileStemsCannotLeaveTheFolder)
{
    const struct { std::string name; std::string stem; } cases[] = {
        {"usp_Ping", "usp_Ping"}, {"../../etc/passwd", ".._.._etc_passwd"}, {"a\\b", "a_b"},
        {"c:x*y?z\"<>|", "c_x_y_z____"}, {"new\nline", "new_line"}, {"..", ".."},
        // Windows device names, whatever follows the first dot.
        {"CON", "_CON"}, {"nul", "_nul"}, {"Aux.Report", "_Aux.Report"}, {"com1", "_com1"},
        {"LPT9 ", "_LPT9 "}, {"CONOUT$", "_CONOUT$"},
        // ... and with the superscript digits that Windows takes for 1 to 3.
        {"COM\u00B9", "_COM\u00B9"}, {"lpt\u00B3.x", "_lpt\u00B3.x"}, {"COM\u00B2 ", "_COM\u00B2 "},
        {"COM\u2074", "COM\u2074"}, {"COM\u00B9\u00B9", "COM\u00B9\u00B9"}, {"COM\xC2", "COM\xC2"},
        {"CONSOLE", "CONSOLE"}, {"COM0", "COM0"}, {"LPT10", "LPT10"}, {"xCON", "xCON"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SafeFileStem(c.name), c.stem) << c.name;
}

}  // namespace
}  // namespace tolvane
