#include "generator/lists/RowTable.h"
#include "generator/writer/TextSafety.h"
#include "generator/writer/WrapperWriter.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

RowTable Rows(std::initializer_list<std::pair<const char*, const char*>> nameAndDirection)
{
    RowTable table(5);
    for (const auto& [name, direction] : nameAndDirection) {
        const int row = table.InsertItem(std::to_string(table.GetItemCount()));
        table.SetItemText(row, 1, name);
        table.SetItemText(row, 2, direction);
    }
    return table;
}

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

TEST(Naming, MaxNameWidthCountsRawNamesOrMatchingIdentifiers)
{
    const WrapperWriter w;
    const RowTable rows = Rows({{"@RETURN_VALUE", "RETURN_VALUE"},
                                {"@Id", "input"},
                                {"@Customer Name", "INPUT"},
                                {"@LongOutputName", "PARAM_OUTPUT"},
                                {"@Out", "OUTPUT"}});
    const RowTable empty(5);
    EXPECT_EQ(w.MaxNameWidth(&rows, 0, nullptr), 15);  // "@LongOutputName", raw
    EXPECT_EQ(w.MaxNameWidth(&rows, 1, "INPUT"), 12);   // "CustomerName" after ParamIdentifier
    EXPECT_EQ(w.MaxNameWidth(&rows, 1, "OUTPUT"), 3);   // PARAM_OUTPUT does not count
    EXPECT_EQ(w.MaxNameWidth(&rows, 5, nullptr), 0);
    EXPECT_EQ(w.MaxNameWidth(&rows, 9, "INPUT"), 0);
    EXPECT_EQ(w.MaxNameWidth(&empty, 0, nullptr), 0);
    EXPECT_EQ(w.MaxNameWidth(nullptr, 0, nullptr), 0);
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

TEST(Naming, FileStemsCannotLeaveTheFolder)
{
    const struct { std::string name; std::string stem; } cases[] = {
        {"usp_Ping", "usp_Ping"}, {"../../etc/passwd", ".._.._etc_passwd"}, {"a\\b", "a_b"},
        {"c:x*y?z\"<>|", "c_x_y_z____"}, {"new\nline", "new_line"}, {"..", ".."},
        // Windows device names, whatever follows the first dot.
        {"CON", "_CON"}, {"nul", "_nul"}, {"Aux.Report", "_Aux.Report"}, {"com1", "_com1"},
        {"LPT9 ", "_LPT9 "}, {"CONOUT$", "_CONOUT$"},
        {"CONSOLE", "CONSOLE"}, {"COM0", "COM0"}, {"LPT10", "LPT10"}, {"xCON", "xCON"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SafeFileStem(c.name), c.stem) << c.name;
}

}  // namespace
}  // namespace tolvane
