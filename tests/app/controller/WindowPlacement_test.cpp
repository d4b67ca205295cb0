// The window's size and column widths in the profile, and rows as text.
#include "FakeFace.h"

#include "app/controller/WindowPlacement.h"
#include "description/DescriptionLists.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

TEST(WindowPlacementTest, ColumnWidthsReadOnlyAsAFullListOfNumbers)
{
    struct Case {
        const char* text;
        std::vector<int> widths;
    };
    const Case cases[] = {
        {"30,120,0,60", {30, 120, 0, 60}},
        {"0,0,0,0", {0, 0, 0, 0}},
        {"", {}},
        {"30,120,0", {}},          // too few
        {"30,120,0,60,9", {}},     // too many
        {"30,,0,60", {}},
        {"30,120,0,60,", {}},
        {"30,-1,0,60", {}},
        {"30, 120,0,60", {}},
        {"30,12x,0,60", {}},
        {"30,999999999,0,60", {}}, // no screen is that wide
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseColumnWidths(c.text, 4), c.widths) << '"' << c.text << '"';
}

TEST(WindowPlacementTest, RoundTripsThroughKeysOfItsOwn)
{
    test::MemoryProfile profile;
    profile.values = {{"UserId", "app"}, {"CallByName", "0"}};
    WindowPlacement placement;
    placement.width = 1024;
    placement.height = 700;
    placement.parameterColumns = {0, 180, 0, 0, 40};
    placement.resultColumns = {0, 0, 0, 0};
    placement.Save(profile);
    EXPECT_EQ(profile.values["WindowWidth"], "1024");
    EXPECT_EQ(profile.values["ParameterColumns"], "0,180,0,0,40");
    EXPECT_EQ(profile.values["UserId"], "app");
    EXPECT_EQ(profile.values["CallByName"], "0");

    const WindowPlacement loaded = WindowPlacement::Load(profile);
    EXPECT_EQ(loaded.width, 1024);
    EXPECT_EQ(loaded.height, 700);
    EXPECT_EQ(loaded.parameterColumns, placement.parameterColumns);
    EXPECT_EQ(loaded.resultColumns, placement.resultColumns);

    // Nothing saved, or nonsense: the template's size, no widths.
    test::MemoryProfile odd;
    odd.values = {{"WindowWidth", "-5"}, {"WindowHeight", "abc"}, {"ResultColumns", "1,2"}};
    const WindowPlacement none = WindowPlacement::Load(odd);
    EXPECT_EQ(none.width, 0);
    EXPECT_EQ(none.height, 0);
    EXPECT_TRUE(none.parameterColumns.empty());
    EXPECT_TRUE(none.resultColumns.empty());
}

TEST(WindowPlacementTest, RowsAsTabSeparatedTextWithTheHeadings)
{
    ProcedureDescription d;
    d.resultColumns = {{"@RETURN_VALUE", "int", ListedSize::Of(4)}, {"@Id", "int", ListedSize::Of(4)},
                       {"@Name", "nvarchar", ListedSize::Of(40)}};
    const ResultColumnList rows(d);
    const std::vector<std::string> headings{"No", "Name", "Type"};
    EXPECT_EQ(ListText(rows, headings, {}, "\n"),
              "No\tName\tType\n0\t@RETURN_VALUE\tint\n1\t@Id\tint\n2\t@Name\tnvarchar\n");
    EXPECT_EQ(ListText(rows, headings, {0, 2}, "\r\n"),
              "No\tName\tType\r\n0\t@RETURN_VALUE\tint\r\n2\t@Name\tnvarchar\r\n");
    const ProcedureDescription none;
    EXPECT_EQ(ListText(ResultColumnList(none), headings, {}, "\n"), "No\tName\tType\n");
}

}  // namespace
}  // namespace tolvane
