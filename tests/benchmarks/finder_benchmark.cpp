// Times each keystroke in the Stored Procedure box of a window listing
// 50,000 procedures (scripts/bench finder): from the key to the popup of
// the names found, laid out; and the search alone.
#include "app/qt/MainDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QAbstractItemView>
#include <QLineEdit>
#include <QtTest>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

using namespace tolvane;
using Clock = std::chrono::steady_clock;

namespace {

double Milliseconds(Clock::duration elapsed)
{
    return std::chrono::duration<double, std::milli>(elapsed).count();
}

std::vector<ProcedureName> Procedures(int count)
{
    const char* owners[] = {"dbo", "dbo", "dbo", "sales", "reporting"};
    const char* verbs[] = {"Get", "List", "Add", "Update", "Delete", "Archive", "Report"};
    const char* nouns[] = {"Customer", "Invoice", "Order", "Product", "Region", "Shipment",
                           "Payment", "Supplier", "Warehouse", "Employee"};
    std::vector<ProcedureName> procedures;
    for (int i = 0; i < count; ++i) {
        ProcedureName procedure;
        procedure.owner = owners[i % 5];
        procedure.name = std::string("usp_") + verbs[(i / 5) % 7] + nouns[(i / 35) % 10] +
                         "_Variant_" + std::to_string(i);
        procedures.push_back(procedure);
    }
    return procedures;
}

}  // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 50000;
    const std::string typed = argc > 2 ? argv[2] : "invoice_variant_4";

    MainDialog dialog;
    dialog.show();
    dialog.Controller().ProcedureNames().AddItems(Procedures(count));
    auto* box = dialog.Layout().ControlAs<QComboBox>(MainDialog::kIdProcedure);
    box->setEnabled(true);
    box->setFocus();
    QApplication::processEvents();
    std::printf("%d procedures listed; typing \"%s\"\n", box->count(), typed.c_str());
    std::printf("%-24s %8s %12s %12s\n", "text", "found", "search ms", "keystroke ms");

    double worst = 0;
    std::string text;
    for (const char c : typed) {
        text += c;
        const auto start = Clock::now();
        QTest::keyClick(box->lineEdit(), c);
        QApplication::processEvents();
        const double keystroke = Milliseconds(Clock::now() - start);
        // The search alone, a full pass over every name (a longer text first,
        // so that the result kept for this one is not reused).
        dialog.Controller().ProcedureMatches(text + "\x01");
        const auto searchStart = Clock::now();
        const std::size_t found = dialog.Controller().ProcedureMatches(text).size();
        const double search = Milliseconds(Clock::now() - searchStart);
        worst = std::max(worst, keystroke);
        std::printf("%-24s %8zu %12.2f %12.2f\n", text.c_str(), found, search, keystroke);
    }
    std::printf("slowest keystroke: %.2f ms\n", worst);
    std::fflush(stdout);
    return 0;
}
