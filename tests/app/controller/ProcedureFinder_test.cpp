// Finding a procedure by any part of its text, as typed into the box.
#include "app/controller/ProcedureFinder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tolvane {
namespace {

const std::vector<std::string> kItems = {
    "GetInvoice", "ListOrders", "Order Totals", "reporting.Order Totals", "sales.INVOICE_Lines",
    "usp_Ping",
};

TEST(ProcedureFinderTest, FindsEveryItemContainingTheTextInAnyCase)
{
    struct Case {
        const char* typed;
        std::vector<int> found;
    };
    // One finder through the whole table: each text narrows, widens or
    // replaces the one before, as typing and deleting do.
    const Case cases[] = {
        {"", {0, 1, 2, 3, 4, 5}},
        {"i", {0, 1, 3, 4, 5}},
        {"in", {0, 3, 4, 5}},
        {"inv", {0, 4}},
        {"INVOICE", {0, 4}},
        {"invoice_", {4}},
        {"invoice_x", {}},
        {"in", {0, 3, 4, 5}},
        {"porting.ord", {3}},      // the owner is part of the text
        {"order totals", {2, 3}},  // blanks too
        {"s.", {4}},
        {"", {0, 1, 2, 3, 4, 5}},
    };
    ProcedureFinder finder;
    finder.Reset(kItems);
    for (const Case& c : cases)
        EXPECT_EQ(finder.Matches(c.typed), c.found) << '"' << c.typed << '"';
}

TEST(ProcedureFinderTest, IgnoresCaseInEveryScript)
{
    const std::vector<std::string> items = {
        "Ωμέγα Report",          // Ωμέγα Report
        "Выручка",      // Выручка
        "Übersicht Änderungen",                  // Übersicht Änderungen
        "注文一覧",                        // 注文一覧
        "Kelvin",
    };
    struct Case {
        const char* typed;
        std::vector<int> found;
    };
    const Case cases[] = {
        {"Ωμ", {0}},  // Ωμ
        {"ωμ", {0}},  // ωμ
        {"ΩΜ", {0}},  // ΩΜ
        {"ΩΜΈ", {0}},  // ΩΜΈ
        {"вЫР", {1}},  // вЫР
        {"üBERSICHT ä", {2}},
        {"文", {3}},
        {"Kel", {4}},  // the Kelvin sign is a K
        {"ωμα", {}},
    };
    ProcedureFinder finder;
    finder.Reset(items);
    for (const Case& c : cases)
        EXPECT_EQ(finder.Matches(c.typed), c.found) << '"' << c.typed << '"';
}

TEST(ProcedureFinderTest, ANewListIsSearchedAfresh)
{
    ProcedureFinder finder;
    finder.Reset(kItems);
    EXPECT_EQ(finder.Matches("ping"), std::vector<int>{5});
    finder.Reset({"PingAll", "Pong", "usp_ping"});
    EXPECT_EQ(finder.Matches("ping"), (std::vector<int>{0, 2}));
    finder.Reset({});
    EXPECT_TRUE(finder.Matches("").empty());
}

}  // namespace
}  // namespace tolvane
