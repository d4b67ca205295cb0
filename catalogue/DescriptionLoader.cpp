#include "catalogue/DescriptionLoader.h"

#include "catalogue/CatalogueError.h"
#include "catalogue/ProcedureList.h"
#include "catalogue/RecordsetReading.h"
#include "catalogue/ResultSetDescription.h"
#include "database/AdoRecordset.h"
#include "database/ConnectionLoss.h"
#include "generator/text/TextSafety.h"
#include "platform/AsciiCase.h"
#include "vocabulary/TypeCodes.h"
#include "vocabulary/TypeVocabulary.h"

#include <cstdlib>

namespace tolvane {

namespace {

std::string FieldTextAt(CADORecordset& recordset, int position)
{
    std::string text;
    recordset.GetFieldTextAt(position, text);  // a field that cannot be read shows empty
    return text;
}

// Command 1: one parameter row per catalogue row. Returns the rows read.
int ReadParameters(CADORecordset& recordset, const ProcedureName& procedure, ProcedureDescription& description,
                   DescriptionResult& result)
{
    if (!recordset.Open(ParameterQueryText(procedure))) {
        FailDescription(description, recordset, "sp_sproc_columns");
        return 0;
    }
    int n = 0;
    try {
        // Rows of any other procedure end the list: they would give it foreign parameters.
        while (!recordset.m_pRecordset->IsEOF() && RowIsOf(recordset, procedure)) {
            description.parameters.push_back(ParameterRowAt(recordset));
            ++n;
            // A failed move would read the same row again.
            if (!recordset.MoveNext()) {
                FailDescription(description, recordset, "sp_sproc_columns");
                return n;
            }
        }
        CloseIfOpen(recordset);
        result.parametersRead = true;
    } catch (const ComError&) {
        FailDescription(description, recordset, "sp_sproc_columns");
    }
    return n;
}

// Command 3: the shape of the probe's result, no row read.
void ReadProbeColumns(CADORecordset& recordset, ProcedureDescription& description)
{
    try {
        if (recordset.m_pRecordset->State() == 0)
            return;  // no result set: no columns
        description.resultColumns = ColumnsOfOpenResult(recordset);
        CloseIfOpen(recordset);
    } catch (const ComError&) {
        FailDescription(description, recordset, "the probe");
    }
}

bool StillOpen(CADORecordset& recordset)
{
    try {
        return recordset.m_pRecordset && recordset.m_pRecordset->State() != 0;
    } catch (const ComError&) {
        return true;
    }
}

}  // namespace

std::vector<ResultColumnRow> ColumnsOfOpenResult(CADORecordset& recordset)
{
    std::vector<ResultColumnRow> columns;
    const long count = recordset.m_pRecordset->FieldCount();
    for (int i = 0; i < count; ++i)
        columns.push_back({recordset.GetFieldNameAt(i), AdoTypeName(recordset.GetFieldTypeAt(i)),
                           ListedSize::OfText(recordset.GetFieldSizeAt(i))});
    return columns;
}

// A catalogue row of this procedure itself (owner, then name;group).
ProcedureName ProcedureOfRow(CADORecordset& recordset)
{
    return {FieldTextAt(recordset, 1), ProcedureItemText(FieldTextAt(recordset, 2))};
}

bool RowIsOf(CADORecordset& recordset, const ProcedureName& procedure)
{
    const ProcedureName row = ProcedureOfRow(recordset);
    return row.owner == procedure.owner && row.name == procedure.name;
}

std::string NationalLiteral(const std::string& text)
{
    std::string out = "N'";
    out.reserve(text.size() + 3);
    for (const char c : text) {
        out += c;
        if (c == '\'')
            out += '\'';
    }
    return out + "'";
}

ParameterRow ParameterRowAt(CADORecordset& recordset)
{
    ParameterRow row;
    row.name = FieldTextAt(recordset, 3);
    row.direction = DirectionOfKind(FieldTextAt(recordset, 4));
    row.odbcType = static_cast<long>(FieldNumberAt(recordset, 5));
    row.type = FieldTextAt(recordset, 6);
    row.size = ListedSize::OfText(FieldTextAt(recordset, 8));
    DecideDeclaredType(row);
    return row;
}

void FailDescription(ProcedureDescription& description, const CADORecordset& recordset, const std::string& command)
{
    FailDescription(description, recordset.m_pDatabase ? LastErrorOf(*recordset.m_pDatabase).diagnostic : DriverDiagnostic{},
                    command);
}

void FailDescription(ProcedureDescription& description, const DriverDiagnostic& diagnostic,
                     const std::string& command)
{
    const std::string text = diagnostic.ToString();
    description.Fail(command + " failed" + (text.empty() ? "" : ": " + text));
}

void FailResultSetDescription(ProcedureDescription& description, const DriverDiagnostic& diagnostic)
{
    const bool first = !description.Failed();
    FailDescription(description, diagnostic, "sp_describe_first_result_set");
    // A lost connection, a timeout or a cancel is no answer about the procedure.
    description.resultSetsRefused = first && ClassifyFailure(diagnostic) == FailureKind::Refused;
}

std::string ParameterQueryText(const ProcedureName& procedure)
{
    return "sp_sproc_columns " + NationalLiteral(procedure.name) + ", " + NationalLiteral(procedure.owner) +
           ", @fUsePattern = 0";
}

std::string ProbeText(const ProcedureName& procedure, const std::vector<ParameterRow>& parameters)
{
    std::string probe = "exec " + BracketedName(procedure.owner) + "." + BracketedName(procedure.name);
    if (parameters.size() > 1) {
        // A table-valued parameter takes no NULL (error 206): it is left to its default, an empty table.
        for (std::size_t i = 1; i < parameters.size(); ++i)
            probe += parameters[i].IsTableValued() ? " DEFAULT," : " NULL,";
        probe.pop_back();
    }
    return probe;
}

void DecideDeclaredType(ParameterRow& row)
{
    const std::string type = LowerAscii(row.type);
    const long dataType = row.odbcType;
    // LENGTH is in bytes; a parameter is declared, and ADO sized, in characters.
    // A (max) type has LENGTH 0 and is passed as the long type of its kind.
    const bool numeric = row.size.IsNumber();
    const long long length = row.size.value;
    constexpr long long kLongCharacters = 1073741823;
    constexpr long long kLongBytes = 2147483647;
    if (numeric && (dataType == odbc::kWChar || dataType == odbc::kWVarChar || dataType == odbc::kWLongVarChar)) {
        if (length == 0 || dataType == odbc::kWLongVarChar || type == "xml") {
            row.odbcType = odbc::kWLongVarChar;
            row.size = ListedSize::Of(kLongCharacters);
        } else {
            row.size = ListedSize::Of(length / 2);
        }
    } else if (numeric && length == 0 && (dataType == odbc::kVarChar || dataType == odbc::kLongVarChar)) {
        row.odbcType = odbc::kLongVarChar;
        row.size = ListedSize::Of(kLongBytes);
    } else if (numeric && length == 0 && (dataType == odbc::kVarBinary || dataType == odbc::kLongVarBinary)) {
        row.odbcType = odbc::kLongVarBinary;
        row.size = ListedSize::Of(kLongBytes);
    }
    // The server names date and time types SQL_WVARCHAR under ODBC 2: the type name says what they are.
    if (type == "date")
        row.odbcType = odbc::kTypeDate;
    else if (type == "time")
        row.odbcType = odbc::kTypeTime;
    else if (type == "datetime2")
        row.odbcType = odbc::kTypeTimestamp;
    else if (type == "datetimeoffset") {
        // ADO has no type with an offset: the text keeps it.
        row.odbcType = odbc::kWVarChar;
        row.size = ListedSize::Of(34);
    }
}

std::string DescribeFirstResultSetText(const std::string& probe)
{
    return "sp_describe_first_result_set " + NationalLiteral(probe);
}

namespace {

void DescribeInto(CADODatabase& database, const ProcedureName& procedure, ProcedureDescription& description,
                  DescriptionResult& result)
{

    CADORecordset recordset(&database, 500);
    ReadParameters(recordset, procedure, description, result);

    if (!recordset.Open("SET NOEXEC ON")) {
        FailDescription(description, recordset, "SET NOEXEC ON");
        return;
    }
    result.noexecAccepted = true;

    const std::string probe = ProbeText(procedure, description.parameters);
    if (recordset.Open(probe)) {
        result.probeOpened = true;
        ReadProbeColumns(recordset, description);
    } else {
        FailDescription(description, recordset, "the probe");
    }

    // Whatever happened to the probe, the connection must leave NOEXEC mode,
    // on a fresh recordset if this one cannot be closed.
    bool noexecOff = false;
    if (!StillOpen(recordset)) {
        noexecOff = recordset.Open("SET NOEXEC OFF");
    } else {
        CADORecordset fresh(&database, 500);
        noexecOff = fresh.Open("SET NOEXEC OFF");
    }
    if (!noexecOff)
        FailDescription(description, recordset, "SET NOEXEC OFF");

    // Servers do not describe results while NOEXEC is on: ask them to describe the probe.
    if (description.resultColumns.empty() && !StillOpen(recordset)) {
        std::string reason;
        const DescribeOutcome outcome = DescribeFirstResultSet(recordset, probe, description.resultColumns, reason);
        result.described = outcome == DescribeOutcome::Described;
        if (outcome == DescribeOutcome::ColumnsUnknown)
            description.resultSetNote = {true, reason};
        else if (outcome == DescribeOutcome::Failed)
            FailResultSetDescription(description, LastErrorOf(database).diagnostic);
    }
}

}  // namespace

bool LoadParameterRows(CADODatabase& database, const ProcedureName& procedure, ProcedureDescription& description,
                       DescriptionResult& result)
{
    CADORecordset recordset(&database, 500);
    ReadParameters(recordset, procedure, description, result);
    return result.parametersRead;
}

DescriptionResult LoadProcedureDescription(CADODatabase& database, const ProcedureName& procedure,
                                           ProcedureDescription& description)
{
    DescriptionResult result;
    if (procedure.name.empty())
        return result;
    description = ProcedureDescription{};
    description.procedure = procedure;
    DescribeInto(database, procedure, description, result);
    return result;
}

}  // namespace tolvane
