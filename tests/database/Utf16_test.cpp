#include "platform/Utf16.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tolvane {
namespace {

struct Utf8Case {
    const char* name;
    std::string utf8;
    std::u16string utf16;
};

// Text that is well formed both ways: each side gives the other.
TEST(Utf16Test, WellFormedTextConvertsBothWaysUnchanged)
{
    const Utf8Case cases[] = {
        {"empty", "", u""},
        {"ASCII", "Order Totals;1", u"Order Totals;1"},
        {"zero unit kept", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
        {"2-byte", "\xC3\x9C" "bersicht", u"\u00DCbersicht"},
        {"2-byte Cyrillic", "\xD0\x9E\xD1\x82\xD1\x87\xD1\x91\xD1\x82", u"\u041E\u0442\u0447\u0451\u0442"},
        {"3-byte", "\xE2\x82\xAC" "5", u"\u20AC5"},
        {"3-byte, last before surrogates", "\xED\x9F\xBF", u"\uD7FF"},
        {"3-byte, first after surrogates", "\xEE\x80\x80", u"\uE000"},
        {"3-byte, largest", "\xEF\xBF\xBF", u"\uFFFF"},
        {"4-byte", "\xF0\x9D\x84\x9E", u"\U0001D11E"},
        {"4-byte, largest", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
        {"mixed", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z", u"a\u00E9\u20AC\U0001F600z"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16) << c.name;
        EXPECT_EQ(Utf16ToUtf8(c.utf16), c.utf8) << c.name;
    }
}

// Each ill-formed part becomes one U+FFFD; what follows it is kept.
TEST(Utf16Test, InvalidUtf8BecomesReplacementCharacters)
{
    const Utf8Case cases[] = {
        {"lone continuation byte", "a\x80z", u"a\uFFFDz"},
        {"two continuation bytes", "\x80\xBF", u"\uFFFD\uFFFD"},
        {"lead byte C0 (overlong)", "\xC0\xAF", u"\uFFFD\uFFFD"},
        {"lead byte C1 (overlong)", "\xC1\xBF", u"\uFFFD\uFFFD"},
        {"overlong 3-byte", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
        {"overlong 4-byte", "\xF0\x80\x80\xAF", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"encoded high surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"encoded low surrogate", "\xED\xBF\xBF", u"\uFFFD\uFFFD\uFFFD"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"lead byte F5", "\xF5\x80\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"byte FF", "a\xFF" "b", u"a\uFFFD" "b"},
        {"2-byte cut at the end", "a\xC3", u"a\uFFFD"},
        {"3-byte cut at the end", "a\xE2\x82", u"a\uFFFD"},
        {"4-byte cut at the end", "\xF0\x9F\x98", u"\uFFFD"},
        {"3-byte cut by ASCII", "\xE2\x82z", u"\uFFFDz"},
        {"4-byte cut by a new sequence", "\xF0\x9F\xC3\xA9", u"\uFFFD\u00E9"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16) << c.name;
}

TEST(Utf16Test, LoneSurrogatesBecomeReplacementCharacters)
{
    const Utf8Case cases[] = {
        {"high surrogate at the end", "a\xEF\xBF\xBD", u"a\xD83D"},
        {"high surrogate before ASCII", "\xEF\xBF\xBDz", u"\xD83Dz"},
        {"low surrogate alone", "a\xEF\xBF\xBD" "b", u"a\xDE00" "b"},
        {"low before high", "\xEF\xBF\xBD\xEF\xBF\xBD", u"\xDE00\xD83D"},
        {"two highs, then a pair", "\xEF\xBF\xBD\xF0\x9F\x98\x80", u"\xD83D\xD83D\xDE00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf16ToUtf8(c.utf16), c.utf8) << c.name;
}

TEST(Utf16Test, ConvertsFromAnyUnitTypeOfSixteenBits)
{
    // The driver's SQLWCHAR is unsigned short on unixODBC, wchar_t on Windows.
    const unsigned short units[] = {0x00DC, 0xD834, 0xDD1E, 0xDC00};
    EXPECT_EQ(Utf16ToUtf8(units, 4), "\xC3\x9C\xF0\x9D\x84\x9E\xEF\xBF\xBD");
    std::vector<unsigned short> out;
    AppendUtf16(out, "\xF0\x9D\x84\x9E");
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0], 0xD834);
    EXPECT_EQ(out[1], 0xDD1E);
}

}  // namespace
}  // namespace tolvane
