#include "catalogue/NamePattern.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tolvane {
namespace {

struct PatternCase {
    const char* pattern;
    const char* text;
    bool matches;
};

const PatternCase kPatterns[] = {
    {"reporting.*", "reporting.MonthlyTotals", true},
    {"reporting.*", "Reporting.x", true},          // letters in any case
    {"REPORTING.*", "reporting.x", true},
    {"reporting.*", "reporting", false},           // the dot is literal
    {"reporting.*", "dbo_reporting.x", false},     // anchored at the start
    {"*Orders", "ListOrders", true},
    {"*Orders", "ListOrdersOld", false},           // anchored at the end
    {"usp_?", "usp_A", true},
    {"usp_?", "usp_", false},                      // ? is exactly one character
    {"usp_?", "usp_AB", false},
    {"*", "", true},
    {"", "", true},
    {"", "x", false},
    {"a*b*c", "aXXbYYc", true},
    {"a*b*c", "aXXcYYb", false},
    {"*a*a*a*", "banana", true},                   // needs back-tracking past the first a
    {"*ab", "aab", true},
    {"Order Totals", "order totals", true},
    {"Order?Totals", "Order Totals", true},
    {"[x]", "[x]", true},                          // brackets are plain characters
    {"a.b", "aXb", false},
};

TEST(NamePattern, MatchesTheWholeListedTextIgnoringCase)
{
    for (const PatternCase& c : kPatterns)
        EXPECT_EQ(MatchesPattern(c.pattern, c.text), c.matches) << "pattern \"" << c.pattern << "\" on \"" << c.text << "\"";
}

TEST(NamePattern, FilterTakesIncludedThenDropsExcludedAndOtherOwners)
{
    struct FilterCase {
        const char* label;
        NameFilter filter;
        std::vector<std::string> passing;
    };
    const std::vector<std::string> listed = {"GetOrder", "ListOrders", "reporting.Monthly", "reporting.OrderSummary",
                                             "sales.GetOrder"};
    const std::vector<std::string> owners = {"dbo", "dbo", "reporting", "reporting", "sales"};
    const FilterCase cases[] = {
        {"nothing given", {}, listed},
        {"include", {{"*Order*"}, {}, {}}, {"GetOrder", "ListOrders", "reporting.OrderSummary", "sales.GetOrder"}},
        {"two includes", {{"reporting.*", "List*"}, {}, {}}, {"ListOrders", "reporting.Monthly", "reporting.OrderSummary"}},
        {"exclude wins", {{"*Order*"}, {"reporting.*"}, {}}, {"GetOrder", "ListOrders", "sales.GetOrder"}},
        {"exclude alone", {{}, {"*order*"}, {}}, {"reporting.Monthly"}},
        {"owners in any case", {{}, {}, {"Reporting"}}, {"reporting.Monthly", "reporting.OrderSummary"}},
        {"dbo", {{}, {}, {"dbo", "sales"}}, {"GetOrder", "ListOrders", "sales.GetOrder"}},
        {"owners and patterns", {{"*Order*"}, {}, {"reporting"}}, {"reporting.OrderSummary"}},
    };
    for (const FilterCase& c : cases) {
        std::vector<std::string> passing;
        for (std::size_t i = 0; i < listed.size(); ++i) {
            if (c.filter.Passes(listed[i], owners[i]))
                passing.push_back(listed[i]);
        }
        EXPECT_EQ(passing, c.passing) << c.label;
    }
}

TEST(NamePattern, ListedNameIsFoundExactlyFirstThenIgnoringCase)
{
    const std::vector<std::string> listed = {"usp_Ping", "USP_PING", "Order Totals", "Order Totals", "GetOrder"};
    EXPECT_EQ(FindListedName(listed, "usp_Ping"), (std::vector<std::size_t>{0}));
    EXPECT_EQ(FindListedName(listed, "usp_ping"), (std::vector<std::size_t>{0, 1}));  // two: ambiguous
    EXPECT_EQ(FindListedName(listed, "order totals"), (std::vector<std::size_t>{2, 3}));
    EXPECT_EQ(FindListedName(listed, "getorder"), (std::vector<std::size_t>{4}));
    EXPECT_TRUE(FindListedName(listed, "GetOrders").empty());
}

}  // namespace
}  // namespace tolvane
