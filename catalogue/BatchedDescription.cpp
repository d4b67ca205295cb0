#include "catalogue/BatchedDescription.h"

#include "catalogue/CatalogueError.h"
#include "catalogue/DescribeFailure.h"
#include "catalogue/ProcedureList.h"
#include "catalogue/RecordsetReading.h"
#include "database/AdoRecordset.h"

namespace tolvane {

namespace {


// A LIKE pattern that matches this one name only (the comparison ignores case as the server's).
std::string ExactPattern(const std::string& name)
{
    std::string out;
    for (const char c : name) {
        if (c == '_' || c == '%' || c == '[')
            out += std::string("[") + c + "]";
        else
            out += c;
    }
    return out;
}

}  // namespace

std::string BatchOpeningText()
{
    // A batch without a result: described as an empty result set, which every server sends.
    return "EXEC sp_describe_first_result_set N'SET NOCOUNT ON'";
}

std::string OwnerParameterQueryText(const std::string& owner)
{
    return "EXEC sp_sproc_columns @procedure_name = N'%', @procedure_owner = " + NationalLiteral(ExactPattern(owner));
}

std::string DescribeBatchText(const std::vector<std::string>& probes)
{
    // Each statement carries EXEC: a bare procedure name is taken only first in a batch.
    std::string text = BatchOpeningText();
    for (const std::string& probe : probes)
        text += "; EXEC " + DescribeFirstResultSetText(probe);
    return text;
}

std::vector<BatchedDescribe> DescribeInOneBatch(CADODatabase& database, const std::vector<std::string>& probes,
                                                bool& opened)
{
    std::vector<BatchedDescribe> answers(probes.size());
    CADORecordset recordset(&database, 500);
    opened = !probes.empty() && recordset.Open(DescribeBatchText(probes));
    if (!opened)
        return answers;  // the batch failed whole: nothing was answered
    std::size_t next = 0;
    bool lastFailed = false;
    // Where the answers that stand end: all that came when the stream broke off (a lost
    // connection, a timeout, a cancel), for the driver's end after all were read.
    std::size_t keep = answers.size();
    for (;;) {
        const CADORecordset::NextResult step = recordset.NextRecordset();
        if (step == CADORecordset::NextResult::None) {
            // Ended short: after an error, that error may have ended the batch (it is asked
            // again); after a result set nothing says which answer went missing.
            if (next < answers.size())
                keep = lastFailed ? next - 1 : 0;
            break;
        }
        if (next == answers.size()) {
            keep = 0;  // more answers than statements: none can be placed
            break;
        }
        BatchedDescribe& answer = answers[next];
        if (step == CADORecordset::NextResult::Failed) {
            const DriverDiagnostic diagnostic = LastErrorOf(database).diagnostic;
            // Asked alone, it may well be answered.
            if (EndsBatch(database, diagnostic)) {
                keep = next;
                break;
            }
            answer.diagnostic = diagnostic;
            answer.outcome = DescribeOutcomeOfFailure(diagnostic, answer.reason);
            lastFailed = true;
        } else {
            answer.outcome = ReadDescribedColumns(recordset, answer.columns);
            if (answer.outcome == DescribeOutcome::Failed) {
                keep = next;  // its rows broke off
                break;
            }
            lastFailed = false;
        }
        answer.answered = true;
        ++next;
    }
    for (std::size_t i = keep; i < answers.size(); ++i)
        answers[i] = BatchedDescribe{};
    try {
        CloseIfOpen(recordset);
    } catch (const ComError&) {
    }
    return answers;
}

void CompleteFromBatch(ProcedureDescription& description, DescriptionResult& result, const BatchedDescribe& answer)
{
    // As the per-procedure path records it: the probe showed no columns, then the describe.
    result.parametersRead = true;
    result.noexecAccepted = true;
    result.probeOpened = true;
    description.resultColumns = answer.columns;
    result.described = answer.outcome == DescribeOutcome::Described;
    if (answer.outcome == DescribeOutcome::ColumnsUnknown)
        description.resultSetNote = {true, answer.reason};
    else if (answer.outcome == DescribeOutcome::Failed)
        FailResultSetDescription(description, answer.diagnostic);
}

}  // namespace tolvane
