#include "vocabulary/Direction.h"
#include "vocabulary/TypeVocabulary.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

TEST(Vocabulary, OdbcTypesMapToAdoTypesAsListed)
{
    const struct { int odbc; int ado; } cases[] = {
        {1, 129}, {2, 131}, {3, 14}, {4, 3}, {5, 2}, {6, 5}, {7, 14}, {10, 134}, {11, 135},
        {12, 200}, {-1, 201}, {-2, 128}, {-3, 204}, {-4, 205}, {-6, 17}, {-7, 16}, {-8, 130},
        {-9, 202}, {-10, 203}, {-11, 72},
        // Unlisted codes.
        {0, -1000}, {8, -1000}, {9, -1000}, {-5, -1000}, {13, -1000}, {-12, -1000}, {93, -1000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OdbcTypeToAdoType(c.odbc), c.ado) << "ODBC code " << c.odbc;
}

TEST(Vocabulary, AdoTypeNamesAndFallback)
{
    const struct { int ado; const char* name; } cases[] = {
        {0, "Empty"}, {2, "SmallInt"}, {3, "Integer"}, {4, "Single"}, {5, "Double"},
        {6, "Currency"}, {7, "Date"}, {8, "BSTR"}, {9, "IDispatch"}, {10, "Error"},
        {11, "Boolean"}, {12, "Variant"}, {13, "IUnknown"}, {14, "Decimal"}, {16, "TinyInt"},
        {17, "UnsignedTinyInt"}, {18, "UnsignedSmallInt"}, {19, "UnsignedInt"}, {20, "BigInt"},
        {21, "UnsignedBigInt"}, {64, "FileTime"}, {72, "GUID"}, {128, "Binary"}, {129, "Char"},
        {130, "WChar"}, {131, "Numeric"}, {132, "UserDefined"}, {133, "DBDate"}, {134, "DBTime"},
        {135, "DBTimeStamp"}, {136, "Chapter"}, {138, "PropVariant"}, {139, "VarNumeric"},
        {200, "VarChar"}, {201, "LongVarChar"}, {202, "VarWChar"}, {203, "LongVarWChar"},
        {204, "VarBinary"}, {205, "LongVarBinary"}, {8192, "Array"},
        {1, "type: 1"}, {15, "type: 15"}, {137, "type: 137"}, {-1, "type: -1"},
        {8192 + 3, "type: 8195"}, {8192 + 200, "type: 8392"}, {-1000, "type: -1000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AdoTypeName(c.ado), c.name) << "ADO value " << c.ado;
}

TEST(Vocabulary, TypeTokensKeepTableQuirksAndNameUnlistedCodes)
{
    const struct { int odbc; const char* token; } cases[] = {
        {4, "adInteger"}, {12, "adVarChar"}, {-9, "adVarWChar"},
        {7, "adDecimal"}, {-7, "adTinyInt"}, {3, "adDecimal"}, {-11, "adGUID"},
        // Codes without an entry name the ADO type that fits, never "adtype: -1000".
        {-5, "adBigInt"}, {8, "adDouble"}, {9, "adDBDate"}, {91, "adDBDate"}, {92, "adDBTime"},
        {-154, "adDBTime"}, {93, "adDBTimeStamp"}, {-150, "adVariant"}, {-152, "adLongVarWChar"},
        {0, "adVariant"}, {42, "adVariant"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AdoTypeToken(c.odbc), c.token) << "ODBC code " << c.odbc;
}

TEST(Vocabulary, DirectionKindsCompareWholeTextsExactly)
{
    const struct { const char* kind; Direction direction; const char* text; } cases[] = {
        {"0", Direction::Unknown, "UNKNOWN"}, {"1", Direction::Input, "INPUT"},
        {"2", Direction::Output, "OUTPUT"}, {"3", Direction::ResultColumn, "RESULT_COL"},
        {"4", Direction::ParamOutput, "PARAM_OUTPUT"}, {"5", Direction::ReturnValue, "RETURN_VALUE"},
        {"01", Direction::Unlisted, "Unknown"}, {" 1", Direction::Unlisted, "Unknown"},
        {"1 ", Direction::Unlisted, "Unknown"}, {"", Direction::Unlisted, "Unknown"},
        {"6", Direction::Unlisted, "Unknown"}, {"-1", Direction::Unlisted, "Unknown"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DirectionOfKind(c.kind), c.direction) << "kind '" << c.kind << "'";
        EXPECT_EQ(std::string(DirectionText(DirectionOfKind(c.kind))), c.text) << "kind '" << c.kind << "'";
    }
}

TEST(Vocabulary, DirectionTextsMatchIgnoringCaseOnlyAndReadBackAsWritten)
{
    const struct { std::string text; Direction direction; } cases[] = {
        {"input", Direction::Input}, {"InPuT", Direction::Input}, {"INPUT ", Direction::Unlisted},
        {"PARAM_OUTPUT", Direction::ParamOutput}, {"output", Direction::Output},
        {std::string("INPUT\0", 6), Direction::Unlisted}, {"", Direction::Unlisted}, {"sideways", Direction::Unlisted},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DirectionOfText(c.text), c.direction) << "text '" << c.text << "'";
    for (const Direction d : {Direction::Unknown, Direction::Input, Direction::Output, Direction::ResultColumn,
                              Direction::ParamOutput, Direction::ReturnValue, Direction::Unlisted})
        EXPECT_EQ(DirectionOfText(DirectionText(d)), d) << DirectionText(d);
}

}  // namespace
}  // namespace tolvane
