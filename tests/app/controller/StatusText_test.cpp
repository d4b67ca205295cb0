// The status line's texts: counts grouped by thousands, what the picked
// procedure's description gave.
#include "app/controller/StatusText.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

TEST(StatusTextTest, CountsAreGroupedByThousands)
{
    const std::pair<std::size_t, const char*> cases[] = {
        {0, "0"}, {7, "7"}, {999, "999"}, {1000, "1,000"}, {5001, "5,001"},
        {50000, "50,000"}, {1234567, "1,234,567"},
    };
    for (const auto& [number, text] : cases)
        EXPECT_EQ(GroupedNumber(number), text) << number;
    EXPECT_EQ(ReadingText(5001), "Reading 5,001 procedures \xE2\x80\xA6");
    EXPECT_EQ(ReadingText(1), "Reading 1 procedure \xE2\x80\xA6");
}

TEST(StatusTextTest, TheProcedurePartSaysHowItsDescriptionWent)
{
    struct Case {
        DescriptionSummary summary;
        const char* text;
    };
    const Case cases[] = {
        {{false, false, "", "", 0}, "P: no result set"},
        {{false, false, "", "", 1}, "P: 1 result column"},
        {{false, false, "", "", 12}, "P: 12 result columns"},
        {{false, false, "", "Invalid object name '#t'.", 0},
         "P: result columns could not be determined: Invalid object name '#t'."},
        {{true, false, "sp_sproc_columns failed: [08S01] link\nsecond line", "", 0},
         "P: description failed: sp_sproc_columns failed: [08S01] link"},
        {{true, true, "", "", 0}, "P: description cancelled"},
        {{false, false, "", "", 5, "2 result sets: 5 and 3 columns"}, "P: 2 result sets: 5 and 3 columns"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProcedureText("P", c.summary), c.text);
}

}  // namespace
}  // namespace tolvane
