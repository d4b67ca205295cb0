/*
 * Runs a procedure with real arguments inside a transaction to learn which result sets it returns,
 * and then sends a rollback. The arguments are first turned into the text of an EXEC call; a value
 * that does not fit its parameter ends the attempt there, before anything is sent. The transaction
 * is begun and read back, and then one batch selects the transaction state, makes the call and
 * selects the state again. The sets between the two states are the result. Comparing the states
 * shows whether the procedure ended the transaction itself, in which case the rollback could not
 * undo everything.
 */
#include "catalogue/ProcedureRun.h"

#include "catalogue/CatalogueError.h"
#include "catalogue/DefinitionReading.h"
#include "catalogue/DescriptionLoader.h"
#include "catalogue/RecordsetReading.h"
#include "database/AdoRecordset.h"
#include "database/ConnectionLoss.h"
#include "generator/text/TextSafety.h"
#include "platform/AsciiCase.h"
#include "vocabulary/TypeCodes.h"

#include <algorithm>
#include <regex>

namespace tolvane {

namespace {

// The server raises this when a procedure leaves with another @@TRANCOUNT than it was entered
// with. The run does not count it as a failure, because the states around the call tell what
// became of the transaction.
constexpr long kTransactionCountMismatch = 266;
// IsStateSet recognises a state by these names in this order, so they must stay equal to the
// aliases in kStateText.
constexpr const char* kStateColumns[] = {"tolvane_trancount", "tolvane_transaction"};
constexpr const char* kStateText = "SELECT @@TRANCOUNT AS tolvane_trancount, CURRENT_TRANSACTION_ID() AS tolvane_transaction";

// Decides how a value is checked and written as a literal. A type that CategoryOf does not list,
// such as a date, counts as Text and is left to the server to convert.
enum class Category { Number, Bit, Binary, Text, Table };

// By the ODBC type the catalogue reports, which alias types share with their base type.
Category CategoryOf(const ParameterRow& declared)
{
    switch (declared.odbcType) {
    case odbc::kBit:
        return Category::Bit;
    case odbc::kTinyInt: case odbc::kBigInt: case odbc::kNumeric: case odbc::kDecimal: case odbc::kInteger:
    case odbc::kSmallInt: case odbc::kFloat: case odbc::kReal: case odbc::kDouble:
        return Category::Number;
    case odbc::kBinary: case odbc::kVarBinary: case odbc::kLongVarBinary:
        return Category::Binary;
    case odbc::kSsTable:
        return Category::Table;
    default:
        return Category::Text;
    }
}

bool IsNumberText(const std::string& text)
{
    // The whole text must match, so nothing can follow the number into the SQL: "-1.5e3" passes,
    // while ".5", "1." and "1 2" do not.
    static const std::regex kNumber(R"([-+]?[0-9]+(\.[0-9]+)?([eE][-+]?[0-9]+)?)");
    return std::regex_match(text, kNumber);
}

// A parameter's name goes into the SQL as the catalogue gave it: an identifier only.
bool IsParameterName(const std::string& name)
{
    // The name is written into the call without brackets, so one with a space, quote, bracket or
    // semicolon is refused.
    static const std::regex kName(R"(@[A-Za-z0-9_@#$\x80-\xff]+)");
    return std::regex_match(name, kName);
}

struct ServerState {
    // While this is false the two texts may be empty or half filled and must not be compared.
    bool read = false;
    std::string count;
    std::string transaction;
};

bool IsStateSet(CADORecordset& recordset)
{
    // The procedure's own sets pass through the same loop, so the column count and both names have
    // to agree before a set is taken for a state.
    return recordset.m_pRecordset->FieldCount() == 2 && recordset.GetFieldNameAt(0) == kStateColumns[0] &&
           recordset.GetFieldNameAt(1) == kStateColumns[1];
}

ServerState ReadState(CADORecordset& recordset)
{
    ServerState state;
    if (!recordset.m_pRecordset->IsEOF()) {
        // Only a non-empty count of plain digits makes the state read; RunToDescribe relies on
        // that when it converts the counts with std::stol.
        state.read = recordset.GetFieldTextAt(0, state.count) && recordset.GetFieldTextAt(1, state.transaction) &&
                     !state.count.empty() && state.count.find_first_not_of("0123456789") == std::string::npos;
    }
    return state;
}

bool IsTimeout(const DriverDiagnostic& diagnostic)
{
    const FailureKind kind = ClassifyFailure(diagnostic);
    return kind == FailureKind::TimedOut || kind == FailureKind::Cancelled;
}

}  // namespace

// Gives the SQL text of one value, or nothing with the reason in `error`. A table-valued parameter
// is refused before the value is looked at, so even a null is not accepted for it.
std::optional<std::string> ArgumentLiteral(const ParameterRow& declared, const RunArgument& value, std::string& error)
{
    const Category category = CategoryOf(declared);
    if (category == Category::Table) {
        error = declared.name + " is a table-valued parameter, which cannot be given a value";
        return std::nullopt;
    }
    if (value.kind == RunArgument::Kind::Null)
        return std::string("NULL");
    switch (category) {
    case Category::Bit:
        if (value.kind == RunArgument::Kind::Boolean)
            return std::string(value.boolean ? "1" : "0");
        // A bit also takes a number: true becomes 1 here, while a text such as "0" goes on to the
        // number check. A Boolean for a Number parameter fails that check.
        [[fallthrough]];
    case Category::Number:
        if ((value.kind == RunArgument::Kind::Number || value.kind == RunArgument::Kind::Text) && IsNumberText(value.text))
            return value.text;
        error = declared.name + " (" + declared.type + ") takes a number";
        return std::nullopt;
    case Category::Binary: {
        std::string hex = value.text;
        if (hex.rfind("0x", 0) == 0 || hex.rfind("0X", 0) == 0)
            hex.erase(0, 2);
        // Digits come in pairs, one pair per byte: "0xAB" and "AB" both give 0xAB, "ABC" is
        // refused, and an empty text gives 0x, a binary value of no bytes.
        if (value.kind == RunArgument::Kind::Text && hex.size() % 2 == 0 &&
            hex.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos)
            return "0x" + hex;
        error = declared.name + " (" + declared.type + ") takes hexadecimal digits";
        return std::nullopt;
    }
    default:
        break;
    }
    if (value.kind == RunArgument::Kind::Boolean) {
        error = declared.name + " (" + declared.type + ") takes a text, not true or false";
        return std::nullopt;
    }
    if (value.text.find('\0') != std::string::npos) {
        error = declared.name + ": a text with a NUL character";
        return std::nullopt;
    }
    return NationalLiteral(value.text);
}

std::optional<std::string> RunCallText(const ProcedureDescription& description, const std::vector<RunArgument>& arguments,
                                       std::string& error)
{
    std::string call = "EXEC " + BracketedName(description.procedure.owner) + "." + BracketedName(description.procedure.name);
    std::vector<std::string> given;
    for (const RunArgument& argument : arguments) {
        // The first row is left out of the search, so an argument that names it is refused. The
        // test for an empty list keeps the start from passing the end.
        const auto declared = std::find_if(description.parameters.begin() + (description.parameters.empty() ? 0 : 1),
                                           description.parameters.end(), [&](const ParameterRow& row) {
                                               return EqualNoCase(row.name, argument.parameter);
                                           });
        if (declared == description.parameters.end()) {
            error = argument.parameter + " is not a parameter of " + description.procedure.Text();
            return std::nullopt;
        }
        if (!IsParameterName(declared->name)) {
            error = "the parameter name " + declared->name + " cannot be written into a call";
            return std::nullopt;
        }
        // Compares the catalogue's spelling, so "@id" and "@ID" that matched the same row count as
        // one parameter given twice.
        if (std::find(given.begin(), given.end(), declared->name) != given.end()) {
            error = declared->name + " is given twice";
            return std::nullopt;
        }
        const std::optional<std::string> literal = ArgumentLiteral(*declared, argument, error);
        if (!literal)
            return std::nullopt;
        // Arguments 1 for @a and null for @b append " @a = 1, @b = NULL". A parameter that was not
        // given stays out of the call, which leaves its default to the server.
        call += std::string(given.empty() ? " " : ", ") + declared->name + " = " + *literal;
        given.push_back(declared->name);
    }
    return call;
}

// XACT_ABORT stays on for the session, so it also covers the batch sent next: a run-time error
// there rolls back the whole transaction, not just the failing statement.
const char* const kRunBeginText = "SET XACT_ABORT ON; BEGIN TRANSACTION; SELECT @@TRANCOUNT AS tolvane_trancount, "
                                  "CURRENT_TRANSACTION_ID() AS tolvane_transaction";

// A call that returns two sets makes this batch return four, the first and the last being states.
std::string RunBatchText(const std::string& call)
{
    // Opened by the state, not by the call: an error the call raises first would make the
    // driver drop what follows it.
    return std::string(kStateText) + "; " + call + "; " + kStateText;
}

namespace {

// The transaction the run goes into: read back, so that nothing runs outside it.
ServerState BeginTransaction(CADODatabase& connection)
{
    CADORecordset recordset(&connection, 1);
    ServerState state;
    try {
        if (recordset.Open(kRunBeginText))
            state = ReadState(recordset);
        CloseIfOpen(recordset);
    } catch (const ComError&) {
        // A state read before the error is dropped too, so the caller refuses to run.
        state = {};
    }
    return state;
}

}  // namespace

RunOutcome RunToDescribe(CADODatabase& connection, const ProcedureDescription& description,
                         const std::vector<RunArgument>& arguments, int timeLimit,
                         const std::optional<std::string>& definition)
{
    RunOutcome outcome;
    std::string error;
    const std::optional<std::string> call = RunCallText(description, arguments, error);
    if (!call) {
        outcome.kind = RunOutcome::Kind::Refused;
        outcome.report = "not run: " + error;
        return outcome;
    }
    connection.SetCommandTimeout(timeLimit);
    const ServerState begun = BeginTransaction(connection);
    // The count must be exactly 1. On a connection already in a transaction it would be 2, and the
    // run would become part of that outer transaction.
    if (!begun.read || begun.count != "1") {
        if (!connection.ConnectionLost()) {
            CADORecordset rollback(&connection, 1);
            rollback.Open(kRunRollbackText);
        }
        outcome.kind = RunOutcome::Kind::Refused;
        outcome.report = "not run: its transaction could not be begun" +
                         (begun.read ? " (@@TRANCOUNT " + begun.count + ")" : std::string());
        return outcome;
    }
    ServerState before, after;
    ResultSets sets;  // every set after the first state, the last state's included
    std::optional<DriverDiagnostic> failure;
    bool mismatch = false;
    {
        // The inner block ends this recordset before the rollback is opened on the same
        // connection.
        CADORecordset recordset(&connection, 500);
        if (!recordset.Open(RunBatchText(*call))) {
            failure = LastErrorOf(connection).diagnostic;
        } else {
            try {
                before = ReadState(recordset);
                bool lastIsState = false;
                for (;;) {
                    const CADORecordset::NextResult step = recordset.NextRecordset();
                    if (step == CADORecordset::NextResult::None)
                        break;
                    if (step == CADORecordset::NextResult::Failed) {
                        const DriverDiagnostic diagnostic = LastErrorOf(connection).diagnostic;
                        if (diagnostic.nativeError == kTransactionCountMismatch) {
                            mismatch = true;
                            // Goes on reading, since the closing state may still follow this
                            // error.
                            continue;
                        }
                        // The first failure is kept, as later ones may be mere consequences of it.
                        if (!failure)
                            failure = diagnostic;
                        if (IsTimeout(diagnostic) || connection.ConnectionLost())
                            break;
                        lastIsState = false;
                        continue;
                    }
                    lastIsState = IsStateSet(recordset);
                    // A later state overwrites an earlier one. Each is also stored in `sets`,
                    // because whether it is the closing one is known only when the loop ends.
                    if (lastIsState)
                        after = ReadState(recordset);
                    sets.push_back(ColumnsOfOpenResult(recordset));
                }
                // The closing state is not a result of the procedure, so it is taken off. If
                // something else came last, the batch did not reach its end, and clearing `after`
                // makes the run count as failed.
                if (lastIsState)
                    sets.pop_back();
                else
                    after = {};
                CloseIfOpen(recordset);
            } catch (const ComError&) {
                if (!failure)
                    failure = LastErrorOf(connection).diagnostic;
            }
        }
    }
    // Whatever happened, nothing of the run may stay: a cancel under XACT_ABORT has rolled
    // back already, and a lost connection's transaction ends with it.
    if (!connection.ConnectionLost()) {
        CADORecordset rollback(&connection, 1);
        rollback.Open(kRunRollbackText);
    }
    // Tested before the general failure, which would otherwise hide that the time limit ended the
    // run.
    if (failure && IsTimeout(*failure)) {
        outcome.kind = RunOutcome::Kind::TimedOut;
        outcome.report = "ran longer than " + std::to_string(timeLimit) + " s: cancelled, and rolled back";
        return outcome;
    }
    if (failure && (failure->nativeError == 226 || failure->nativeError == 574)) {
        outcome.kind = RunOutcome::Kind::NotInTransaction;
        outcome.report = "runs a statement that cannot run inside a transaction (" + failure->ToString() + ")";
        return outcome;
    }
    // A missing state fails the run even without a diagnostic. Beyond this point both counts are
    // known to be digits.
    if (failure || !before.read || !after.read) {
        outcome.kind = RunOutcome::Kind::Failed;
        outcome.report = "its run failed" + (failure ? ": " + failure->ToString() : std::string(" before its end"));
        return outcome;
    }
    outcome.kind = RunOutcome::Kind::Learned;
    outcome.sets = std::move(sets);
    // A COMMIT in the procedure takes the count from 1 to 0. A COMMIT followed by a new BEGIN
    // leaves it at 1, and only the changed transaction id shows it. An extra BEGIN gives 2 with
    // the same id, which the rollback still undoes.
    const bool ended = std::stol(after.count) < std::stol(before.count) || after.transaction != before.transaction;
    if (ended || (mismatch && std::stol(after.count) < std::stol(before.count))) {
        outcome.committed = true;
        // The keywords only choose the wording of the report. Without a definition the list is
        // empty and the general wording is used.
        const std::vector<std::string> words = definition ? KeywordsOf(*definition) : std::vector<std::string>{};
        const bool rollsBack = std::find(words.begin(), words.end(), "ROLLBACK") != words.end();
        const bool commits = std::find(words.begin(), words.end(), "COMMIT") != words.end();
        // After a ROLLBACK ended the transaction, later statements ran outside it and took effect
        // on their own, though the procedure has no COMMIT.
        outcome.report = rollsBack && !commits ? "changes after its ROLLBACK were committed"
                                               : "committed its changes";
        return outcome;
    }
    outcome.report = std::to_string(outcome.sets.size()) + " result sets from a run, rolled back";
    return outcome;
}

}  // namespace tolvane
