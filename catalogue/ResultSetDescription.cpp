#include "catalogue/ResultSetDescription.h"

#include "catalogue/DescribeFailure.h"
#include "catalogue/DescriptionLoader.h"
#include "catalogue/RecordsetReading.h"
#include "database/AdoFieldShape.h"
#include "database/AdoRecordset.h"
#include "database/ConnectionLoss.h"
#include "platform/AsciiCase.h"
#include "generator/vocabulary/TypeVocabulary.h"

#include <cstdlib>
#include <map>

namespace tolvane {

namespace {

std::string FieldText(CADORecordset& recordset, const std::string& name)
{
    FieldValue value;
    if (!recordset.GetFieldValue(name, value) || value.kind == FieldValue::Kind::Null)
        return {};
    return value.ToText();
}

}  // namespace

OdbcColumnType OdbcColumnTypeFor(const std::string& systemTypeName, long maxLength)
{
    const std::string type = LowerAscii(systemTypeName);
    const std::size_t open = type.find('(');
    const std::string base = type.substr(0, open);
    const bool isMax = type.find("(max)") != std::string::npos || maxLength == -1;
    const long bytes = maxLength > 0 ? maxLength : 0;

    // Fixed shapes: the size is the type's own.
    static const std::map<std::string, int> kFixed = {
        {"int", 4}, {"bigint", -5}, {"smallint", 5}, {"tinyint", -6}, {"bit", -7},
        {"real", 7}, {"float", 6}, {"decimal", 3}, {"numeric", 2}, {"money", 3}, {"smallmoney", 3},
        {"datetime", 93}, {"smalldatetime", 93}, {"datetime2", 93}, {"date", 91}, {"time", -154},
        {"uniqueidentifier", -11}, {"sql_variant", -150}, {"xml", -152},
        {"text", -1}, {"ntext", -10}, {"image", -4},
    };
    if (const auto fixed = kFixed.find(base); fixed != kFixed.end())
        return {fixed->second, bytes};

    if (base == "char") return {1, bytes};
    // The driver reports a (max) column in the type of its bounded form, with no size.
    if (base == "varchar") return {12, isMax ? 0 : bytes};
    if (base == "nchar") return {-8, bytes / 2};
    if (base == "nvarchar") return {-9, isMax ? 0 : bytes / 2};
    if (base == "binary" || base == "timestamp" || base == "rowversion") return {-2, bytes};
    if (base == "varbinary") return {-3, isMax ? 0 : bytes};
    // Anything else (datetimeoffset, CLR types) the driver reports in a type of its own.
    return {0, bytes};
}

ResultColumnRow DescribedColumn(const std::string& name, const std::string& systemTypeName, long maxLength)
{
    const std::string type = LowerAscii(systemTypeName);
    const std::string base = type.substr(0, type.find('('));
    const bool isMax = type.find("(max)") != std::string::npos || maxLength == -1;
    // What the driver's shape does not tell: money is exact, a (max) column is
    // long, and an offset does not fit ADO's date types.
    AdoFieldShape shape{};
    if (base == "money" || base == "smallmoney")
        shape = {6, 8};
    else if (isMax && base == "nvarchar")
        shape = {203, 1073741823};
    else if (isMax && base == "varchar")
        shape = {201, 2147483647};
    else if (isMax && base == "varbinary")
        shape = {205, 2147483647};
    else if (base == "datetimeoffset")
        shape = {202, 34};
    else {
        const OdbcColumnType odbc = OdbcColumnTypeFor(systemTypeName, maxLength);
        shape = AdoFieldShapeFor(odbc.sqlType, static_cast<std::uint64_t>(odbc.columnSize));
    }
    return {name, AdoTypeName(shape.type), std::to_string(shape.definedSize)};
}

DescribeOutcome DescribeOutcomeOfFailure(const DriverDiagnostic& diagnostic, std::string& reason)
{
    if (ClassifyDescribeFailure(diagnostic.nativeError, diagnostic.sqlState, diagnostic.message) ==
        DescribeFailure::ColumnsUnknown) {
        reason = ServerMessageText(diagnostic.message);
        return DescribeOutcome::ColumnsUnknown;
    }
    return DescribeOutcome::Failed;
}

DescribeOutcome ReadDescribedColumns(CADORecordset& recordset, std::vector<ResultColumnRow>& columns)
{
    try {
        while (!recordset.m_pRecordset->IsEOF()) {
            if (std::atoi(FieldText(recordset, "is_hidden").c_str()) == 0)
                columns.push_back(DescribedColumn(FieldText(recordset, "name"),
                                                  FieldText(recordset, "system_type_name"),
                                                  std::atol(FieldText(recordset, "max_length").c_str())));
            if (!recordset.DoAction(rsMoveNext))
                throw ComError(kE_FAIL);
        }
    } catch (const ComError&) {
        // Half a description would generate a wrong record type.
        columns.clear();
        return DescribeOutcome::Failed;
    }
    return DescribeOutcome::Described;
}

DescribeOutcome DescribeFirstResultSet(CADORecordset& recordset, const std::string& probe,
                                       std::vector<ResultColumnRow>& columns, std::string& reason)
{
    if (!recordset.Open(DescribeFirstResultSetText(probe)))
        return DescribeOutcomeOfFailure(recordset.m_pDatabase->LastDiagnostic(), reason);
    const DescribeOutcome outcome = ReadDescribedColumns(recordset, columns);
    try {
        CloseIfOpen(recordset);
    } catch (const ComError&) {
    }
    return outcome;
}

}  // namespace tolvane
