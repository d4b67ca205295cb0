/*
 * Learns which result sets procedures return by sending calls to them under SET FMTONLY ON, then
 * judges how far each answer can be relied on. LearnWithFmtonly drives the work over one
 * connection: definitions are read, procedures that are not refused get a probe, the probes go out
 * as one batch, and definition and answer together give the verdict. Both batches are read by
 * position, so the statement order in the text builders must match the steps of the readers. A
 * batch that stops early leaves its remaining entries unanswered, and those end as Failed
 * verdicts.
 */
#include "catalogue/FmtonlyProbe.h"

#include "catalogue/CatalogueError.h"
#include "catalogue/DescribeFailure.h"
#include "catalogue/DescriptionLoader.h"
#include "catalogue/ProcedureRun.h"
#include "catalogue/RecordsetReading.h"
#include "database/AdoRecordset.h"
#include "generator/text/TextSafety.h"

#include <nlohmann/json.hpp>

namespace tolvane {

namespace {

std::string ObjectIdOf(const ProcedureName& procedure)
{
    // The two-part name is put together first and quoted as a whole afterwards, so a quote inside
    // either part is doubled in the literal.
    return "OBJECT_ID(" + NationalLiteral(BracketedName(procedure.owner) + "." + BracketedName(procedure.name)) + ")";
}

std::string MarkerText(std::size_t number)
{
    return "SELECT N'" + std::to_string(number) + "' AS " + kProbeMarker;
}

// The text of a field that may be NULL; none for NULL or a field that cannot be read.
std::optional<std::string> OptionalText(CADORecordset& recordset, const std::string& field)
{
    FieldValue value;
    if (!recordset.GetFieldValue(field, value) || value.kind == FieldValue::Kind::Null ||
        value.kind == FieldValue::Kind::Empty)
        return std::nullopt;
    return value.ToText();
}

// The marker's number when the open result is a marker, else none.
std::optional<std::size_t> MarkerNumber(CADORecordset& recordset)
{
    // The row check matters: under FMTONLY a set arrives without rows, so a probed procedure's own
    // column of this name is not taken for a marker.
    if (recordset.m_pRecordset->FieldCount() != 1 || recordset.GetFieldNameAt(0) != kProbeMarker ||
        recordset.m_pRecordset->IsEOF())
        return std::nullopt;
    std::string text;
    // Digits alone pass, so std::stoul is not given text it cannot start to convert.
    if (!recordset.GetFieldTextAt(0, text) || text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return std::stoul(text);
}


// Where `has` finds what it looks for: "" in the procedure's own text, else
// the module it references (a procedure it calls returns its sets as its
// own); none when nowhere.
std::optional<std::string> FoundInText(const ProcedureDefinition& definition, bool (*has)(std::string_view))
{
    // Dereferences the definition unchecked, so the caller must have a text; JudgeFmtonly gets
    // here after its refusal check. The procedure's own text wins over its modules, and modules
    // without a text are skipped.
    if (has(*definition.definition))
        return std::string();
    for (const ReferencedModule& module : definition.references) {
        if (module.definition && has(*module.definition))
            return ", in " + module.name + ", which it references";
    }
    return std::nullopt;
}

}  // namespace

std::string DefinitionBatchText(const std::vector<ProcedureName>& procedures)
{
    std::string text;
    for (const ProcedureName& procedure : procedures) {
        if (!text.empty())
            text += "; ";
        // Both statements name their text column tolvane_definition, the name ReadDefinitions
        // looks up in either set.
        text += "SELECT OBJECT_DEFINITION(" + ObjectIdOf(procedure) + ") AS tolvane_definition; ";
        text += "SELECT d.referenced_schema_name, d.referenced_entity_name, OBJECT_DEFINITION(d.referenced_id) AS "
                "tolvane_definition FROM sys.sql_expression_dependencies AS d WHERE d.referencing_id = " +
                ObjectIdOf(procedure);
    }
    return text;
}

std::vector<ProcedureDefinition> ReadDefinitions(CADODatabase& database, const std::vector<ProcedureName>& procedures)
{
    // Sized up front with unanswered entries, so every early return still gives one entry per
    // procedure, at the same index.
    std::vector<ProcedureDefinition> found(procedures.size());
    if (procedures.empty())
        return found;
    CADORecordset recordset(&database, 500);
    if (!recordset.Open(DefinitionBatchText(procedures)))
        return found;
    try {
        for (std::size_t i = 0; i < procedures.size(); ++i) {
            ProcedureDefinition& entry = found[i];
            // Open already stands on the first procedure's definition, so a step is needed only
            // from the second procedure on.
            if (i > 0 && recordset.NextRecordset() != CADORecordset::NextResult::Opened)
                break;
            if (!recordset.m_pRecordset->IsEOF())
                entry.definition = OptionalText(recordset, "tolvane_definition");
            if (recordset.NextRecordset() != CADORecordset::NextResult::Opened)
                break;
            while (!recordset.m_pRecordset->IsEOF()) {
                std::string schema, name;
                recordset.GetFieldTextAt(0, schema);
                recordset.GetFieldTextAt(1, name);
                entry.references.push_back({schema.empty() ? name : schema + "." + name,
                                            OptionalText(recordset, "tolvane_definition")});
                // Throwing leaves the entry unanswered. Ending the loop quietly instead would pass
                // off a partial list of references as complete, and a module that should cause a
                // refusal could be missed.
                if (!recordset.MoveNext())
                    throw ComError(kE_FAIL);
            }
            entry.answered = true;
        }
        CloseIfOpen(recordset);
    } catch (const ComError&) {
    }
    return found;
}

std::string FmtonlyBatchText(const std::vector<std::string>& probes)
{
    // Two probes give marker 0, probe 0, marker 1, probe 1, marker 2: one marker more than probes,
    // so the last probe has a closing marker too.
    std::string text;
    for (std::size_t i = 0; i < probes.size(); ++i)
        text += MarkerText(i) + "; SET FMTONLY ON; " + probes[i] + "; SET FMTONLY OFF; ";
    return text + MarkerText(probes.size());
}

std::string FmtonlyTransactionText(const std::vector<std::string>& probes)
{
    return "BEGIN TRANSACTION; " + FmtonlyBatchText(probes) + "; " + kRunRollbackText;
}

std::vector<FmtonlyAnswer> ProbeWithFmtonly(CADODatabase& database, const std::vector<std::string>& probes)
{
    std::vector<FmtonlyAnswer> answers(probes.size());
    if (probes.empty())
        return answers;
    bool readToEnd = false;
    {
        // The enclosing block destroys this recordset before the clean-up commands below go out on
        // the same connection.
        CADORecordset recordset(&database, 500);
        if (recordset.Open(FmtonlyTransactionText(probes))) {
            try {
                // Starts at 0 because Open has taken marker 0; the first step below already leads
                // to the first probe's results.
                std::size_t current = 0;  // the probe whose sets come: the last marker's
                for (;;) {
                    const CADORecordset::NextResult step = recordset.NextRecordset();
                    if (step == CADORecordset::NextResult::None)
                        break;
                    if (step == CADORecordset::NextResult::Failed) {
                        const DriverDiagnostic diagnostic = LastErrorOf(database).diagnostic;
                        // An error that ends the batch is not stored: the current probe and those
                        // after it stay unanswered. Any other error belongs to the current probe,
                        // and reading goes on to the next result.
                        if (EndsBatch(database, diagnostic))
                            break;
                        if (current < answers.size() && !answers[current].error)
                            answers[current].error = diagnostic;
                        continue;
                    }
                    const std::optional<std::size_t> marker = MarkerNumber(recordset);
                    // Marker n + 1 closes probe n. With two probes, sets A and B, marker 1, set C,
                    // marker 2 give A and B to probe 0 and C to probe 1, and reaching 2 means the
                    // end was read. A marker out of sequence is kept as an ordinary set.
                    if (marker && *marker == current + 1) {
                        answers[current].answered = true;
                        if (++current == answers.size())
                            readToEnd = true;
                    } else if (current < answers.size()) {
                        answers[current].sets.push_back(ColumnsOfOpenResult(recordset));
                    }
                }
                CloseIfOpen(recordset);
            } catch (const ComError&) {
            }
        }
    }
    // A batch cut short may have left FMTONLY on: every later command would then run nothing.
    if (!readToEnd && !database.ConnectionLost()) {
        // FMTONLY must go off before the rollback is sent, or the rollback itself would fall under
        // it.
        CADORecordset off(&database, 1);
        off.Open("SET FMTONLY OFF");
        // The batch's own rollback was cut off with it.
        CADORecordset(&database, 1).Open(kRunRollbackText);
    }
    for (FmtonlyAnswer& answer : answers) {
        // Sets gathered before a missing closing marker may be incomplete, so they are dropped
        // along with any error.
        if (!answer.answered)
            answer = FmtonlyAnswer{};
    }
    return answers;
}

// The checks run from the least known to the best known, and the first that applies decides. A
// null answer means the procedure was not probed.
FmtonlyVerdict JudgeFmtonly(const ProcedureDefinition& definition, const FmtonlyAnswer* answer)
{
    FmtonlyVerdict verdict;
    if (!definition.answered) {
        verdict.kind = FmtonlyVerdict::Kind::Failed;
        verdict.report = "its definition could not be read: not probed with FMTONLY";
        return verdict;
    }
    const std::string refusal = FmtonlyRefusal(definition.definition, definition.references);
    if (!refusal.empty()) {
        verdict.kind = FmtonlyVerdict::Kind::Refused;
        verdict.report = "not probed with FMTONLY: " + refusal;
        return verdict;
    }
    if (!answer || !answer->answered) {
        verdict.kind = FmtonlyVerdict::Kind::Failed;
        verdict.report = "the FMTONLY probe was not answered";
        return verdict;
    }
    if (answer->error) {
        verdict.kind = FmtonlyVerdict::Kind::Failed;
        verdict.report = "the FMTONLY probe failed (" + answer->error->ToString() +
                         "); a temp table the procedure creates (208) or dynamic SQL is beyond FMTONLY";
        return verdict;
    }
    if (const auto where = FoundInText(definition, HasDynamicSql)) {
        verdict.kind = FmtonlyVerdict::Kind::Failed;
        verdict.report = "runs dynamic SQL" + *where + ", whose result sets FMTONLY cannot see";
        return verdict;
    }
    // Copied before the control flow check, so a Suggested verdict carries the sets as well; the
    // earlier returns leave them empty.
    verdict.sets = answer->sets;
    // FMTONLY goes through both arms of an IF: with one SELECT in each it shows two sets, where a
    // run returns one.
    if (const auto where = FoundInText(definition, HasControlFlow)) {
        verdict.kind = FmtonlyVerdict::Kind::Suggested;
        verdict.report = "has IF, WHILE, GOTO or TRY" + *where + ": FMTONLY's " + std::to_string(answer->sets.size()) +
                         " result sets are not always those a run returns, so none are used";
        return verdict;
    }
    verdict.kind = FmtonlyVerdict::Kind::Used;
    verdict.report = std::to_string(answer->sets.size()) + " result sets from FMTONLY";
    return verdict;
}

std::string ResultSetsSuggestion(const ProcedureName& procedure, const ResultSets& sets)
{
    // An explicit array, so that a procedure without sets is written as [] and not as null.
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const auto& set : sets) {
        nlohmann::ordered_json columns = nlohmann::ordered_json::array();
        for (const ResultColumnRow& column : set)
            columns.push_back({{"name", column.name}, {"type", column.type}, {"size", column.size.text}});
        list.push_back(columns);
    }
    nlohmann::ordered_json entry = {{procedure.Text(), list}};
    // Invalid UTF-8 in a name is replaced, where the default handler would throw. The indent of -1
    // keeps the fragment on one line.
    return "\"resultSets\": " + entry.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::vector<FmtonlyVerdict> LearnWithFmtonly(CADODatabase& database, const std::vector<ProcedureDescription>& descriptions)
{
    std::vector<ProcedureName> names;
    for (const ProcedureDescription& description : descriptions)
        names.push_back(description.procedure);
    const std::vector<ProcedureDefinition> definitions = ReadDefinitions(database, names);
    std::vector<std::string> probes;
    std::vector<std::size_t> probed;  // the description of each probe
    for (std::size_t i = 0; i < descriptions.size(); ++i) {
        // The same two conditions JudgeFmtonly tests first, so a description left without a probe
        // is settled there before its null answer is looked at.
        if (definitions[i].answered && FmtonlyRefusal(definitions[i].definition, definitions[i].references).empty()) {
            probes.push_back(ProbeText(descriptions[i].procedure, descriptions[i].parameters));
            probed.push_back(i);
        }
    }
    const std::vector<FmtonlyAnswer> answers = ProbeWithFmtonly(database, probes);
    // Maps answers back to descriptions: if the second of three is refused, probed is {0, 2} and
    // answerOf holds answer 0, null, answer 1. The pointers refer into answers, which must stay
    // alive and unresized until the verdicts are made.
    std::vector<const FmtonlyAnswer*> answerOf(descriptions.size(), nullptr);
    for (std::size_t k = 0; k < probed.size(); ++k)
        answerOf[probed[k]] = &answers[k];
    std::vector<FmtonlyVerdict> verdicts;
    for (std::size_t i = 0; i < descriptions.size(); ++i)
        verdicts.push_back(JudgeFmtonly(definitions[i], answerOf[i]));
    return verdicts;
}

}  // namespace tolvane
