#include "database/ConnectionString.h"
#include "database/ConnectionLoss.h"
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

struct MaskCase {
    const char* name;
    std::string password;
    std::string message;
    std::string shown;
};

// Only the password attribute the program built is masked, wherever the
// driver repeats it; the driver's own words stay as they are, however
// many of the password's letters they hold.
TEST(DriverDiagnosticTest, MasksOnlyThePasswordAttributeTheProgramBuilt)
{
    const MaskCase cases[] = {
        {"one letter in the driver's words", "x", "Database 'Next' does not exist.",
         "Database 'Next' does not exist."},
        {"password equal to the login", "app", "Login failed for user 'app'.",
         "Login failed for user 'app'."},
        {"one digit, as in the state", "0", "[08001] Unable to connect", "[08001] Unable to connect"},
        {"echoed connection string", "app", "bad DRIVER={FreeTDS};UID=app;PWD=app; UID=app",
         "bad DRIVER={FreeTDS};UID=app;PWD=*****; UID=app"},
        {"braced and doubled as built", "p;w}d", "string ...;PWD={p;w}}d};, twice PWD={p;w}}d}",
         "string ...;PWD=*****;, twice PWD=*****"},
        {"the bare password is not the attribute", "p;w}d", "p;w}d", "p;w}d"},
        {"mask-like password", "*", "PWD=*;PWD=*", "PWD=*****;PWD=*****"},
    };
    for (const MaskCase& c : cases) {
        const DriverDiagnostic masked =
            WithBuiltTextMasked({"28000", 18456, c.message}, "PWD=" + OdbcAttributeValue(c.password),
                                std::string("PWD=") + kPasswordMask);
        EXPECT_EQ(masked.message, c.shown) << c.name;
        EXPECT_EQ(masked.sqlState, "28000") << c.name;
    }
}

}  // namespace
}  // namespace tolvane

namespace tolvane {
namespace {

// The cause is read from the codes, never from the driver's words.
TEST(LoginFailureCauseTest, TellsTheCauseByStateAndNativeError)
{
    struct Case {
        const char* name;
        DriverDiagnostic diagnostic;
        const char* cause;
    };
    const char* refused = "login refused (wrong login or password, or no access)";
    const Case cases[] = {
        {"invalid authorization", {"28000", 18456, "Login failed for user 'app'."}, refused},
        {"FreeTDS's state for the refusal", {"42000", 18456, "whatever the words"}, refused},
        {"another state with no number", {"28000", 0, ""}, refused},
        {"no answer", {"08001", 53, "Named Pipes Provider: Could not open a connection"},
         "the server did not answer"},
        {"FreeTDS's unable to connect", {"08S01", 20009, "Unable to connect"},
         "the server did not answer"},
        {"login timeout", {"HYT00", 0, "Login timeout expired"}, "the login timed out"},
        {"words alone say nothing", {"HY000", 0, "Login failed; login timeout expired"}, ""},
        {"a link lost later", {"08S01", 0, "Communication link failure"}, ""},
        {"empty", {}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LoginFailureCause(c.diagnostic), c.cause) << c.name;
}

}  // namespace
}  // namespace tolvane
