#include "catalogue/ResultSetDescription.h"

#include "catalogue/CatalogueError.h"
#include "catalogue/DescribeFailure.h"
#include "catalogue/DescriptionLoader.h"
#include "catalogue/RecordsetReading.h"
#include "database/AdoFieldShape.h"
#include "database/AdoRecordset.h"
#include "database/ConnectionLoss.h"
#include "platform/AsciiCase.h"
#include "vocabulary/TypeCodes.h"
#include "vocabulary/TypeVocabulary.h"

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
    static const std::map<std::string, long> kFixed = {
        {"int", odbc::kInteger}, {"bigint", odbc::kBigInt}, {"smallint", odbc::kSmallInt},
        {"tinyint", odbc::kTinyInt}, {"bit", odbc::kBit}, {"real", odbc::kReal}, {"float", odbc::kFloat},
        {"decimal", odbc::kDecimal}, {"numeric", odbc::kNumeric}, {"money", odbc::kDecimal},
        {"smallmoney", odbc::kDecimal}, {"datetime", odbc::kTypeTimestamp},
        {"smalldatetime", odbc::kTypeTimestamp}, {"datetime2", odbc::kTypeTimestamp}, {"date", odbc::kTypeDate},
        {"time", odbc::kSsTime2}, {"uniqueidentifier", odbc::kGuid}, {"sql_variant", odbc::kSsVariant},
        {"xml", odbc::kSsXml}, {"text", odbc::kLongVarChar}, {"ntext", odbc::kWLongVarChar},
        {"image", odbc::kLongVarBinary},
    };
    if (const auto fixed = kFixed.find(base); fixed != kFixed.end())
        return {static_cast<int>(fixed->second), bytes};

    if (base == "char") return {odbc::kChar, bytes};
    // The driver reports a (max) column in the type of its bounded form, with no size.
    if (base == "varchar") return {odbc::kVarChar, isMax ? 0 : bytes};
    if (base == "nchar") return {odbc::kWChar, bytes / 2};
    if (base == "nvarchar") return {odbc::kWVarChar, isMax ? 0 : bytes / 2};
    if (base == "binary" || base == "timestamp" || base == "rowversion") return {odbc::kBinary, bytes};
    if (base == "varbinary") return {odbc::kVarBinary, isMax ? 0 : bytes};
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
        shape = {ado::kCurrency, 8};
    else if (isMax && base == "nvarchar")
        shape = {ado::kLongVarWChar, 1073741823};
    else if (isMax && base == "varchar")
        shape = {ado::kLongVarChar, 2147483647};
    else if (isMax && base == "varbinary")
        shape = {ado::kLongVarBinary, 2147483647};
    else if (base == "datetimeoffset")
        shape = {ado::kVarWChar, 34};
    else {
        const OdbcColumnType odbc = OdbcColumnTypeFor(systemTypeName, maxLength);
        shape = AdoFieldShapeFor(odbc.sqlType, static_cast<std::uint64_t>(odbc.columnSize));
    }
    return {name, AdoTypeName(shape.type), ListedSize::Of(shape.definedSize)};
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
            if (FieldNumberNamed(recordset, "is_hidden") == 0)
                columns.push_back(DescribedColumn(FieldText(recordset, "name"),
                                                  FieldText(recordset, "system_type_name"),
                                                  static_cast<long>(FieldNumberNamed(recordset, "max_length"))));
            if (!recordset.MoveNext())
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
        return DescribeOutcomeOfFailure(LastErrorOf(*recordset.m_pDatabase).diagnostic, reason);
    const DescribeOutcome outcome = ReadDescribedColumns(recordset, columns);
    try {
        CloseIfOpen(recordset);
    } catch (const ComError&) {
    }
    return outcome;
}

}  // namespace tolvane
