#pragma once

#include "catalogue/DescriptionLoader.h"
#include "catalogue/ResultSetDescription.h"
#include "database/DriverDiagnostic.h"
#include "description/ProcedureDescription.h"

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace tolvane {

class CADODatabase;

// Describing many procedures in few round trips. Each batch opens with a
// statement that always yields a result set, so that an error of the first
// real statement cannot make the driver drop the answers after it, and
// every later answer is counted: one result or one error per statement.
// What a batch leaves unanswered is for the caller to send again on its own.

// The statement that opens every batch; its answer is skipped.
std::string BatchOpeningText();

// sp_sproc_columns about every procedure of one owner: the rows the exact
// query about each of them returns, in the same order.
std::string OwnerParameterQueryText(const std::string& owner);

// The answer to one statement of a describe batch.
struct BatchedDescribe {
    bool answered = false;  // false: send it again on its own
    DescribeOutcome outcome = DescribeOutcome::Failed;
    std::vector<ResultColumnRow> columns;
    DriverDiagnostic diagnostic;  // of a failed statement
    std::string reason;           // the server's message, when the columns are unknown
};

std::string DescribeBatchText(const std::vector<std::string>& probes);

// sp_describe_first_result_set of each probe, in one batch: one answer per
// probe. When the batch ends short after an error (a deadlock victim, a
// severity that ends the batch, a cancel), that statement and the rest are
// unanswered; an end that nothing explains, or more answers than
// statements, leaves every one unanswered, as no answer can be placed.
// `opened`: the server answered the batch's first statement.
std::vector<BatchedDescribe> DescribeInOneBatch(CADODatabase& database, const std::vector<std::string>& probes,
                                                bool& opened);

// The description and its result as the per-procedure path makes them, from
// the procedure's parameter rows and the answer of its describe.
void CompleteFromBatch(ProcedureDescription& description, DescriptionResult& result, const BatchedDescribe& answer);

}  // namespace tolvane
