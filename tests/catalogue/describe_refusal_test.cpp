#include "catalogue/DescriptionLoader.h"

#include <gtest/gtest.h>

namespace tolvane::test {
namespace {

// Only the server's own refusal, as the description's first failure, lets declared sets stand in.
TEST(DescribeRefusal, OnlyTheServersFirstAnswerMarksTheResultSetsRefused)
{
    struct Case {
        const char* name;
        DriverDiagnostic diagnostic;
        bool failedBefore;
        bool refused;
    } cases[] = {
        {"permission denied", {"42000", 229, "The EXECUTE permission was denied"}, false, true},
        {"deadlock victim", {"40001", 1205, "chosen as the deadlock victim"}, false, true},
        {"missing object", {"42S02", 208, "Invalid object name 'x'."}, false, true},
        {"timeout", {"HYT00", 0, "Timeout expired"}, false, false},
        {"lost connection", {"08S01", 20004, "Read from the server failed"}, false, false},
        {"cancelled", {"HY008", 0, "Operation canceled"}, false, false},
        {"after an earlier failure", {"42000", 229, "The EXECUTE permission was denied"}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProcedureDescription description;
        if (c.failedBefore)
            description.Fail("the probe failed");
        FailResultSetDescription(description, c.diagnostic);
        EXPECT_TRUE(description.Failed());
        EXPECT_EQ(description.resultSetsRefused, c.refused);
        if (c.failedBefore)
            EXPECT_EQ(description.error, "the probe failed");
        else
            EXPECT_EQ(description.error.rfind("sp_describe_first_result_set failed: ", 0), 0u) << description.error;
    }
}

}  // namespace
}  // namespace tolvane::test
