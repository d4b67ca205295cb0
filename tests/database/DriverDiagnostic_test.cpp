#include "database/DriverDiagnostic.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

TEST(DriverDiagnosticTest, ToStringGivesStateNativeAndMessageOrNothing)
{
    EXPECT_EQ((DriverDiagnostic{"28000", 18456, "Login failed for user 'sa'."}).ToString(),
              "[28000] (18456) Login failed for user 'sa'.");
    EXPECT_EQ(DriverDiagnostic{}.ToString(), "");
}

TEST(DriverDiagnosticTest, MasksEveryFormInWhichADriverMayEchoThePassword)
{
    const DriverDiagnostic echoed{
        "08001", 0, "bad string DRIVER={x};PWD={p;w}}d};  retry with p;w}d or p;w}}d or p;w}d"};
    const DriverDiagnostic masked =
        WithSecretsMasked(echoed, {"{p;w}}d}", "p;w}}d", "p;w}d"}, "*****");
    EXPECT_EQ(masked.message,
              "bad string DRIVER={x};PWD=*****;  retry with ***** or ***** or *****");
    EXPECT_EQ(masked.sqlState, "08001");
}

TEST(DriverDiagnosticTest, EmptyOrMaskLikeSecretsChangeNothingUnexpected)
{
    const DriverDiagnostic diagnostic{"HY000", 7, "text"};
    EXPECT_EQ(WithSecretsMasked(diagnostic, {"", ""}, "*****").message, "text");
    // A secret inside the mask must not make the masking run on.
    EXPECT_EQ(WithSecretsMasked({"HY000", 0, "a*b"}, {"*"}, "*****").message, "a*****b");
}

}  // namespace
}  // namespace tolvane
