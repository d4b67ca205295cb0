// Catalogue files with owners and with descriptions that failed.

#include "CliFixture.h"

using namespace tolvane::test;

namespace {

// A dbo procedure, another owner's of the same name (with a bracket to
// double), and one whose description failed when the snapshot was taken.
const char* const kOwnersAndFailure = R"json({
  "database": "Sales",
  "login": "app",
  "procedures": [
    {"name": "Order Totals", "owner": "dbo",
     "parameters": [{"name": "@RETURN_VALUE", "direction": "RETURN_VALUE", "type": "int", "size": "4", "odbcType": 4}]},
    {"name": "Broken", "owner": "dbo", "error": "the probe failed: [08S01] (0) Communication link failure",
     "parameters": [], "resultColumns": []},
    {"name": "Order Totals", "owner": "re]port",
     "parameters": [{"name": "@RETURN_VALUE", "direction": "RETURN_VALUE", "type": "int", "size": "4", "odbcType": 4},
                    {"name": "@Year", "direction": "INPUT", "type": "int", "size": "4", "odbcType": 4}]}
  ]
})json";

class OwnersAndFailures : public CliTest {
protected:
    void SetUp() override
    {
        CliTest::SetUp();
        WriteCatalogue(kOwnersAndFailure);
    }
};

TEST_F(OwnersAndFailures, AFailedEntryIsRefusedAndTheOthersAreWritten)
{
    WriteFile(m_out / "Broken.h", "kept");
    for (const std::vector<std::string>& choice :
         {std::vector<std::string>{"--all", "--force"},
          std::vector<std::string>{"--procedure", "Broken", "--procedure", "re]port.Order Totals", "--force"}}) {
        SCOPED_TRACE(choice[0]);
        const ProcessResult run = Generate(choice);
        EXPECT_EQ(run.exitCode, 1) << run.Describe();
        EXPECT_EQ(run.err, "tolvane-gen: Broken: not generated, its description failed: the probe failed: "
                           "[08S01] (0) Communication link failure\n");
        EXPECT_TRUE(Contains(run.out, OutPath("re]port.OrderTotals.h"))) << run.out;
        EXPECT_EQ(ReadOut("Broken.h"), "kept");
        EXPECT_FALSE(std::filesystem::exists(m_out / "Broken.cpp"));
    }
}

TEST_F(OwnersAndFailures, AnotherOwnersProcedureIsCalledUnderItsOwner)
{
    const ProcessResult run = Generate({"--procedure", "Order Totals", "--procedure", "re]port.Order Totals"});
    ASSERT_EQ(run.exitCode, 0) << run.Describe();
    EXPECT_EQ(ListTree(m_out), (std::set<std::string>{"OrderTotals.cpp", "OrderTotals.h", "re]port.OrderTotals.cpp",
                                                      "re]port.OrderTotals.h"}));
    EXPECT_TRUE(Contains(ReadOut("re]port.OrderTotals.cpp"), "Initialize( _T(\"[re]]port].[Order Totals]\"), pDB)"));
    EXPECT_TRUE(Contains(ReadOut("re]port.OrderTotals.h"), "Set_Year"));
    EXPECT_TRUE(Contains(ReadOut("re]port.OrderTotals.h"), "class Cre_port_OrderTotals "));
    EXPECT_TRUE(Contains(ReadOut("OrderTotals.cpp"), "Initialize( _T(\"[Order Totals]\"), pDB)"));
    EXPECT_FALSE(Contains(ReadOut("OrderTotals.h"), "Set_Year"));
}

}  // namespace
