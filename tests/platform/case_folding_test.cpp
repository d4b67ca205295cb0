// Letter case ignored in every script, as the procedure finder needs it.
#include "platform/CaseFolding.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

TEST(CaseFoldingTest, FoldsEachLetterToOneLetter)
{
    struct Case {
        const char* name;
        const char* text;
        const char* folded;
    };
    const Case cases[] = {
        {"ASCII", "GetInvoice_2", "getinvoice_2"},
        {"Greek capitals and small letters alike", "\u03A9\u039C \u03C9\u03BC \u03A9\u03BC",
         "\u03C9\u03BC \u03C9\u03BC \u03C9\u03BC"},
        {"final sigma as sigma", "\u03A3\u03C2", "\u03C3\u03C3"},
        {"Cyrillic", "\u041E\u0442\u0447\u0451\u0442 \u0401", "\u043E\u0442\u0447\u0451\u0442 \u0451"},
        {"German capital umlaut", "\u00C4NDERUNG", "\u00E4nderung"},
        // Only simple foldings: sharp s would grow to "ss", dotted I to two letters.
        {"sharp s stays", "Stra\u00DFe", "stra\u00DFe"},
        {"capital sharp s to sharp s", "\u1E9E", "\u00DF"},
        {"dotted capital I stays", "\u0130", "\u0130"},
        // Byte lengths may change although the letters do not.
        {"Kelvin sign to k", "\u212A", "k"},
        {"fullwidth letters", "\uFF21\uFF22", "\uFF41\uFF42"},
        {"four-byte letters", "\U00010400", "\U00010428"},
        {"Cherokee small letters fold to capitals", "\uAB70", "\u13A0"},
        {"Japanese has no case", "\u6CE8\u6587\u30EA\u30B9\u30C8", "\u6CE8\u6587\u30EA\u30B9\u30C8"},
        {"bytes that are not UTF-8 are kept", "A\xC3(B\xFF\xE2\x82", "a\xC3(b\xFF\xE2\x82"},
        {"an overlong sequence is not a letter", "\xC1\x81", "\xC1\x81"},
        {"a surrogate is not a letter", "\xED\xA0\x80", "\xED\xA0\x80"},
        {"empty", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FoldCase(c.text), c.folded) << c.name;
}

TEST(CaseFoldingTest, CodePointsWithoutFoldingStay)
{
    EXPECT_EQ(FoldCodePoint(U'\u03C9'), U'\u03C9');
    EXPECT_EQ(FoldCodePoint(U'\u0345'), U'\u03B9');  // a combining mark folds too
    EXPECT_EQ(FoldCodePoint(U'\U0001E921'), U'\U0001E943');  // Adlam, near its end
    EXPECT_EQ(FoldCodePoint(U'\U0010FFFF'), U'\U0010FFFF');
    EXPECT_EQ(FoldCodePoint(U'@'), U'@');
}

}  // namespace
}  // namespace tolvane
