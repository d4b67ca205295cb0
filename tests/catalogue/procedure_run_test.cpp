// Result sets learned by running a procedure inside a transaction that is rolled back: the
// arguments can change nothing of the SQL sent, and a procedure that ends the transaction
// itself, fails, cannot run in one or runs too long is reported as such.

#include "LiveCatalogue.h"

#include "catalogue/DescriptionLoader.h"
#include "catalogue/ProcedureRun.h"
#include "database/AdoRecordset.h"

namespace tolvane::test {
namespace {

using Kind = RunArgument::Kind;

// The size is listed as 0 for each row built here, so the expectations below rest on the name, the
// type name, the ODBC type and the direction.
ParameterRow Declared(const std::string& name, const std::string& type, long odbcType,
                      Direction direction = Direction::Input)
{
    return {name, direction, type, ListedSize::Of(0), odbcType};
}

// A number travels as its text, as in Arg("@Id", Kind::Number, "42"). The boolean is given for
// Kind::Boolean alone, and a Null argument needs neither.
RunArgument Arg(const std::string& parameter, Kind kind, const std::string& text = {}, bool boolean = false)
{
    return {parameter, kind, text, boolean};
}

// The declared type decides the form of a literal and the argument's kind does not: the text "-7"
// becomes a bare -7 for an int, while the number 7 becomes N'7' for an nvarchar. What does not fit
// the type is refused, not quoted.
TEST(RunArguments, LiteralsOfTheDeclaredType)
{
    const ParameterRow integer = Declared("@Id", "int", odbc::kInteger);
    // Flag is an alias and no built-in type name, so the expected 1 and 0 rest on the ODBC type.
    const ParameterRow flag = Declared("@On", "Flag", odbc::kBit);
    const ParameterRow money = Declared("@Rate", "money", odbc::kDecimal);
    const ParameterRow text = Declared("@Name", "nvarchar", odbc::kWVarChar);
    const ParameterRow date = Declared("@When", "date", odbc::kWVarChar);
    const ParameterRow bytes = Declared("@Raw", "varbinary", odbc::kVarBinary);
    const ParameterRow table = Declared("@Lines", "OrderLineList", odbc::kSsTable);
    // The NUL case gives its length of 3, because a string built from the bare literal would end
    // at the NUL and hold just "a". A table parameter is refused even for NULL, which the other
    // types take.
    const struct {
        const char* name;
        ParameterRow declared;
        RunArgument value;
        const char* literal;  // nullptr: refused
    } cases[] = {
        {"a number", integer, Arg("@Id", Kind::Number, "42"), "42"},
        {"a number written as text", integer, Arg("@Id", Kind::Text, "-7"), "-7"},
        {"text for a number", integer, Arg("@Id", Kind::Text, "1; DROP TABLE t"), nullptr},
        {"a decimal", money, Arg("@Rate", Kind::Number, "12.5e1"), "12.5e1"},
        {"NULL for any", money, Arg("@Rate", Kind::Null), "NULL"},
        {"true for a bit alias", flag, Arg("@On", Kind::Boolean, "", true), "1"},
        {"false", flag, Arg("@On", Kind::Boolean, "", false), "0"},
        {"true for a number", integer, Arg("@Id", Kind::Boolean, "", true), nullptr},
        {"text, its quote doubled", text, Arg("@Name", Kind::Text, "O'Neil'); DROP TABLE t; --"),
         "N'O''Neil''); DROP TABLE t; --'"},
        {"text outside ASCII", text, Arg("@Name", Kind::Text, "Отчёт"), "N'Отчёт'"},
        {"a number for text", text, Arg("@Name", Kind::Number, "7"), "N'7'"},
        {"a NUL in text", text, Arg("@Name", Kind::Text, std::string("a\0b", 3)), nullptr},
        {"a date as text", date, Arg("@When", Kind::Text, "2016-05-31"), "N'2016-05-31'"},
        {"hex", bytes, Arg("@Raw", Kind::Text, "0x00fF"), "0x00fF"},
        {"not hex", bytes, Arg("@Raw", Kind::Text, "0x0g"), nullptr},
        {"a table", table, Arg("@Lines", Kind::Null), nullptr},
    };
    for (const auto& c : cases) {
        // Declared inside the loop, so a message left by an earlier refusal cannot satisfy the
        // search for the parameter's name.
        std::string error;
        const std::optional<std::string> literal = ArgumentLiteral(c.declared, c.value, error);
        if (c.literal) {
            // ASSERT rather than EXPECT, because the next line dereferences the literal. A failure
            // here ends the test with the later cases not tried.
            ASSERT_TRUE(literal) << c.name << ": " << error;
            EXPECT_EQ(*literal, c.literal) << c.name;
        } else {
            EXPECT_FALSE(literal) << c.name << ": " << literal.value_or("");
            EXPECT_NE(error.find(c.declared.name), std::string::npos) << c.name << ": " << error;
        }
    }
}

TEST(RunArguments, TheCallNamesDeclaredParametersOnly)
{
    ProcedureDescription description;
    // The bracket in the name shows the quoting: inside [...] a closing bracket is doubled, which
    // gives [Get]]Order]. Error messages carry the plain name.
    description.procedure = {"Sales", "Get]Order"};
    description.parameters = {Declared("@RETURN_VALUE", "int", odbc::kInteger, Direction::ReturnValue),
                              Declared("@OrderID", "int", odbc::kInteger), Declared("@Note", "nvarchar", odbc::kWVarChar)};
    std::string error;
    // Names match without regard to case, and the call takes the declared spelling: @orderid goes
    // out as @OrderID. In N'x''' the first two quotes after x are the doubled quote of the value
    // and the third closes the literal.
    EXPECT_EQ(RunCallText(description, {Arg("@orderid", Kind::Number, "7"), Arg("@Note", Kind::Text, "x'")}, error),
              "EXEC [Sales].[Get]]Order] @OrderID = 7, @Note = N'x'''");
    // Parameters without an argument are left out of the call instead of being sent as NULL.
    EXPECT_EQ(RunCallText(description, {}, error), "EXEC [Sales].[Get]]Order]");
    // The return value is listed in the description but cannot be given as an argument. The
    // duplicate check ignores case as well, and its message uses the declared spelling.
    const struct {
        std::vector<RunArgument> arguments;
        const char* error;
    } refused[] = {
        {{Arg("@Other", Kind::Null)}, "@Other is not a parameter of Sales.Get]Order"},
        {{Arg("@RETURN_VALUE", Kind::Null)}, "@RETURN_VALUE is not a parameter"},
        {{Arg("@OrderID", Kind::Null), Arg("@ORDERID", Kind::Null)}, "@OrderID is given twice"},
    };
    for (const auto& c : refused) {
        EXPECT_FALSE(RunCallText(description, c.arguments, error)) << c.error;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    // Being declared is not enough. This name matches its parameter exactly, but parameter names
    // enter the call without brackets, so one that is no plain identifier has to be refused.
    description.parameters.push_back(Declared("@x = 1; DROP TABLE t; --", "int", odbc::kInteger));
    EXPECT_FALSE(RunCallText(description, {Arg("@x = 1; DROP TABLE t; --", Kind::Null)}, error));
}

class RunLive : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_endpoint = std::make_unique<TestEndpoint>(FixturePath("running.json"));
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
        // connection.
        ASSERT_TRUE(Connect(m_database, "Running"));
    }

    ProcedureDescription Described(const ProcedureName& name)
    {
        ProcedureDescription description;
        description.procedure = name;
        DescriptionResult result;
        // EXPECT, since ASSERT cannot be used in a function that returns a value. After a failure
        // the description is returned as far as it was filled.
        EXPECT_TRUE(LoadParameterRows(m_database, name, description, result)) << name.Text();
        return description;
    }

    // @@TRANCOUNT belongs to the connection, so the query has to go through m_database, the one
    // the runs use.
    std::string TransactionCount()
    {
        CADORecordset recordset(&m_database, 1);
        std::string count;
        EXPECT_TRUE(recordset.Open("SELECT @@TRANCOUNT AS n"));
        recordset.GetFieldTextAt(0, count);
        return count;
    }

    // Declared before the database and so destroyed after it: the connection goes while the
    // endpoint still exists.
    std::unique_ptr<TestEndpoint> m_endpoint;
    CADODatabase m_database;
};

TEST_F(RunLive, EachRunIsRolledBackAndReportedForWhatItDid)
{
    using Outcome = RunOutcome::Kind;
    // Learned covers a run with no result sets, and one that committed. Once a procedure has
    // rolled back the transaction itself, its later statements commit on their own, hence
    // committed for RollsBackAndGoesOn. The numbers in the reports are the server's error numbers.
    const struct {
        ProcedureName name;
        std::vector<RunArgument> arguments;
        Outcome kind;
        std::vector<std::string> sets;  // the first column's name and the column count of each
        bool committed;
        const char* report;
    } cases[] = {
        {{"Sales", "GetOrderWithLines"}, {Arg("@OrderID", Kind::Number, "7")}, Outcome::Learned,
         {"OrderID/4", "OrderLineID/5"}, false, "2 result sets from a run, rolled back"},
        {{"Integration", "GetSaleUpdates"},
         {Arg("@LastCutoff", Kind::Text, "2013-01-01"), Arg("@NewCutoff", Kind::Text, "2013-01-02T00:00:00")},
         Outcome::Learned, {"Invoice Date Key/2"}, false, "1 result sets"},
        {{"dbo", "sp_BlitzWho"}, {}, Outcome::Learned, {"run_date/4"}, false, "1 result sets"},
        {{"HumanResources", "uspUpdateEmployeeHireInfo"},
         {Arg("@BusinessEntityID", Kind::Number, "1"), Arg("@JobTitle", Kind::Text, "x"), Arg("@Rate", Kind::Number, "1.5")},
         Outcome::Learned, {}, false, "0 result sets"},
        {{"dbo", "InsertIntoPersons"}, {Arg("@FirstName", Kind::Text, "Ann"), Arg("@LastName", Kind::Text, "O'Neil")},
         Outcome::Learned, {"First Name/2"}, true, "committed its changes"},
        {{"dbo", "RollsBackAndGoesOn"}, {}, Outcome::Learned, {"before_rollback/1", "after_rollback/1"}, true,
         "changes after its ROLLBACK were committed"},
        {{"dbo", "AddOrderLine"}, {Arg("@OrderID", Kind::Number, "3")}, Outcome::Failed, {}, false, "(547)"},
        {{"dbo", "EnableBackupCompression"}, {}, Outcome::NotInTransaction, {}, false, "(574)"},
        {{"dbo", "CustOrdersDetail"}, {Arg("@OrderID", Kind::Text, "x")}, Outcome::Refused, {}, false,
         "not run: @OrderID (int) takes a number"},
    };
    for (const auto& c : cases) {
        const ProcedureDescription description = Described(c.name);
        const std::optional<std::string> definition = ReadDefinitions(m_database, {c.name}).at(0).definition;
        // Cleared after the parameters and the definition are read, so that the recorded batches
        // are those of the run alone.
        m_endpoint->ClearBatches();
        const RunOutcome outcome = RunToDescribe(m_database, description, c.arguments, 30, definition);
        EXPECT_EQ(outcome.kind, c.kind) << c.name.Text() << ": " << outcome.report;
        std::vector<std::string> sets;
        // The first column's name and the column count make one string, so four columns starting
        // with OrderID give "OrderID/4". A set without columns gives an empty string, as front()
        // needs an element.
        for (const auto& set : outcome.sets)
            sets.push_back(set.empty() ? "" : set.front().name + "/" + std::to_string(set.size()));
        EXPECT_EQ(sets, c.sets) << c.name.Text();
        EXPECT_EQ(outcome.committed, c.committed) << c.name.Text();
        EXPECT_NE(outcome.report.find(c.report), std::string::npos) << c.name.Text() << ": " << outcome.report;
        // Taken before TransactionCount, which sends a batch of its own.
        const std::vector<std::string> batches = m_endpoint->Batches();
        // A refused argument is found before anything is sent, so not even the transaction is
        // begun. Failed and NotInTransaction runs do send all three batches, the rollback
        // included.
        if (c.kind == Outcome::Refused) {
            EXPECT_TRUE(batches.empty()) << c.name.Text();
        } else {
            // The transaction first, the call only once it is open, the rollback on its own.
            ASSERT_EQ(batches.size(), 3u) << c.name.Text();
            EXPECT_EQ(batches[0], kRunBeginText);
            // rfind from position 0 tests for a prefix: the count is queried first in the same
            // batch as the EXEC.
            EXPECT_EQ(batches[1].rfind("SELECT @@TRANCOUNT AS tolvane_trancount", 0), 0u) << batches[1];
            EXPECT_NE(batches[1].find("; EXEC [" + c.name.owner + "]"), std::string::npos) << batches[1];
            EXPECT_EQ(batches[2], kRunRollbackText);
        }
        // The cases share one connection, and a transaction left open by one would make the next
        // run refuse to start.
        EXPECT_EQ(TransactionCount(), "0") << c.name.Text();
    }
}

// With a transaction already open, the run's own BEGIN raises @@TRANCOUNT to 2 instead of 1, and
// the call is withheld. A ROLLBACK ends all nesting levels at once, so the outer transaction is
// gone too and the count is 0.
TEST_F(RunLive, NothingRunsWhenTheTransactionIsNotItsOwn)
{
    const ProcedureDescription description = Described({"Sales", "GetOrderWithLines"});
    {
        // The inner block destroys this recordset before the run uses the same connection.
        CADORecordset open(&m_database, 1);
        open.Open("BEGIN TRANSACTION");
    }
    m_endpoint->ClearBatches();
    const RunOutcome outcome = RunToDescribe(m_database, description, {Arg("@OrderID", Kind::Number, "7")}, 30, {});
    EXPECT_EQ(outcome.kind, RunOutcome::Kind::Refused) << outcome.report;
    EXPECT_EQ(outcome.report, "not run: its transaction could not be begun (@@TRANCOUNT 2)");
    // Two batches, with no EXEC between them.
    EXPECT_EQ(m_endpoint->Batches(), (std::vector<std::string>{kRunBeginText, kRunRollbackText}));
    EXPECT_EQ(TransactionCount(), "0");
}

TEST_F(RunLive, ARunBeyondItsTimeLimitIsCancelledAndRolledBack)
{
    // The limit of 1 is in seconds, as the report's "longer than 1 s" shows.
    const RunOutcome outcome = RunToDescribe(m_database, Described({"dbo", "sp_BlitzFirst"}), {}, 1, std::nullopt);
    EXPECT_EQ(outcome.kind, RunOutcome::Kind::TimedOut) << outcome.report;
    EXPECT_TRUE(outcome.sets.empty());
    EXPECT_NE(outcome.report.find("longer than 1 s"), std::string::npos) << outcome.report;
    // Gives the count query a limit of 30 s, whatever the run left set on the connection.
    m_database.SetCommandTimeout(30);
    EXPECT_EQ(TransactionCount(), "0");
}

}  // namespace
}  // namespace tolvane::test
