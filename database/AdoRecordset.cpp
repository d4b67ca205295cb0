#include "database/AdoRecordset.h"

#include "database/AdoFieldShape.h"
#include "database/FieldText.h"
#include "database/MessageHandler.h"
#include "database/OdbcError.h"
#include "database/OdbcSession.h"

#include <utility>

namespace tolvane {

CADORecordset::CADORecordset(CADODatabase* database, int cacheSize) : m_pDatabase(database)
{
    try {
        m_pRecordset = std::make_unique<Recordset>();
    } catch (...) {
        return;
    }
    // ADO refuses a size below 1 and keeps its default.
    if (cacheSize != -1 && cacheSize > 0)
        m_nCacheSize = cacheSize;
}

CADORecordset::~CADORecordset()
{
    try {
        if (m_pRecordset && m_pRecordset->State() != 0)
            m_pRecordset->Close();
    } catch (...) {
    }
    m_pRecordset.reset();
}

bool CADORecordset::Open(std::string commandText)
{
    try {
        if (!m_pRecordset || !m_pDatabase || !m_pDatabase->m_pConnection)
            throw ComError(kE_POINTER);
        m_pRecordset->Open(*m_pDatabase->m_pConnection, commandText, m_pDatabase->CommandTimeout());
        return true;
    } catch (const OdbcError& error) {
        m_pDatabase->SetDiagnostic(error.Diagnostic());
        return false;
    } catch (...) {
        return false;
    }
}

namespace {

constexpr const char* kUnknownMoveFailure = "Unable to open database connection.";

}  // namespace

CADORecordset::Moved CADORecordset::Move(int action)
{
    try {
        if (!m_pRecordset)
            throw ComError(kE_POINTER);
        if (action == rsMoveNext)
            m_pRecordset->MoveNext();
        else if (action == rsMoveFirst)
            m_pRecordset->MoveFirst();
        else
            m_pRecordset->RefuseMove();
        return Moved::Yes;
    } catch (const OdbcError& error) {
        if (m_pDatabase)
            m_pDatabase->SetDiagnostic(error.Diagnostic());
        return Moved::Failed;
    } catch (const ComError&) {
        return Moved::Failed;
    } catch (...) {
        return Moved::FailedUnknown;
    }
}

bool CADORecordset::DoAction(int action)
{
    switch (action) {
    case rsMoveFirst:
    case rsMoveLast:
    case rsMoveNext:
    case rsMovePrevious:
    case rsDelete: break;
    default: return true;  // names no action
    }
    const Moved moved = Move(action);
    if (moved == Moved::FailedUnknown)
        ShowMessage("CADORecordset", kUnknownMoveFailure, kMessageStyleError);
    return moved == Moved::Yes;
}

bool CADORecordset::MoveNext()
{
    const Moved moved = Move(rsMoveNext);
    if (moved == Moved::FailedUnknown && m_pDatabase)
        m_pDatabase->SetDiagnostic({"HY000", 0, kUnknownMoveFailure});
    return moved == Moved::Yes;
}

CADORecordset::NextResult CADORecordset::NextRecordset()
{
    try {
        if (!m_pRecordset)
            throw ComError(kE_POINTER);
        return m_pRecordset->NextRecordset() ? NextResult::Opened : NextResult::None;
    } catch (const OdbcError& error) {
        if (m_pDatabase)
            m_pDatabase->SetDiagnostic(error.Diagnostic());
        return NextResult::Failed;
    } catch (...) {
        return NextResult::Failed;
    }
}

namespace {

// A copy of the field `find` gives; false, and `value` as it was, when it
// raises or there is no recordset.
template <typename Find>
bool CopyField(const std::unique_ptr<Recordset>& recordset, Find find, FieldValue& value)
{
    try {
        if (!recordset)
            return false;
        FieldValue copy = find(*recordset);
        value = std::move(copy);
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace

bool CADORecordset::GetFieldValue(const std::string& name, FieldValue& value)
{
    return CopyField(m_pRecordset, [&](const Recordset& r) -> const FieldValue& { return r.Field(name); }, value);
}

bool CADORecordset::GetFieldText(const std::string& name, std::string& text)
{
    FieldValue value;
    if (!GetFieldValue(name, value))
        return false;
    try {
        std::string converted = value.ToText();
        text = std::move(converted);
        return true;
    } catch (...) {
        return false;
    }
}

bool CADORecordset::GetFieldValueAt(int position, FieldValue& value)
{
    return CopyField(m_pRecordset, [&](const Recordset& r) -> const FieldValue& { return r.FieldAt(position); },
                     value);
}

bool CADORecordset::GetFieldTextAt(int position, std::string& text)
{
    try {
        if (!m_pRecordset)
            return false;
        const FieldValue& value = m_pRecordset->FieldAt(position);
        std::string converted = value.kind == FieldValue::Kind::Null
                                    ? std::string()
                                    : WithoutTrailingWhitespace(value.ToText());
        text = std::move(converted);
        return true;
    } catch (...) {
        return false;
    }
}

std::string CADORecordset::GetFieldNameAt(int position)
{
    try {
        return m_pRecordset ? m_pRecordset->ColumnAt(position).name : std::string();
    } catch (...) {
        return {};
    }
}

int CADORecordset::GetFieldTypeAt(int position)
{
    try {
        if (!m_pRecordset)
            return 0;
        const ColumnDescription& column = m_pRecordset->ColumnAt(position);
        return AdoFieldShapeFor(column.sqlType, column.columnSize).type;
    } catch (...) {
        return 0;  // adEmpty
    }
}

std::string CADORecordset::GetFieldSizeAt(int position)
{
    try {
        if (!m_pRecordset)
            return {};
        const ColumnDescription& column = m_pRecordset->ColumnAt(position);
        return std::to_string(AdoFieldShapeFor(column.sqlType, column.columnSize).definedSize);
    } catch (...) {
        return {};
    }
}

}  // namespace tolvane
