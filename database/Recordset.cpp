#include "database/AdoRecordset.h"

#include "database/AdoStatus.h"
#include "database/OdbcError.h"
#include "database/OdbcSession.h"
#include "platform/AsciiCase.h"

#include <utility>

namespace tolvane {
namespace {

// Positions reach ADO as 16-bit integers.
constexpr int kLargestPosition = 32767;

}  // namespace

struct Recordset::Impl {
    std::unique_ptr<Statement> statement;
    std::vector<ColumnDescription> columns;
    std::vector<FieldValue> row;  // the current row, read once per move
    bool eof = true;
    long moves = 0;

    // A statement whose connection closed is gone with it.
    bool IsOpen()
    {
        if (statement && !statement->Attached())
            Reset();
        return statement != nullptr;
    }
    void Reset()
    {
        statement.reset();
        columns.clear();
        row.clear();
        eof = true;
        moves = 0;
    }
    void RequireOpen()
    {
        if (!IsOpen())
            throw OdbcError(kAdErrObjectClosed, {"24000", 0, "The recordset is closed."});
    }
    void RequireCurrentRow()
    {
        RequireOpen();
        if (eof)
            throw OdbcError(kAdErrNoCurrentRecord, {"24000", 0, "There is no current row."});
    }
    std::size_t Position(int position)
    {
        RequireOpen();
        if (position < 0 || position > kLargestPosition ||
            static_cast<std::size_t>(position) >= columns.size())
            throw OdbcError(kAdErrItemNotFound, {"07009", 0, "No field at that position."});
        return static_cast<std::size_t>(position);
    }
};

Recordset::Recordset() : m_impl(std::make_unique<Impl>()) {}

Recordset::~Recordset() = default;

bool Recordset::IsEOF()
{
    m_impl->RequireOpen();
    return m_impl->eof;
}

long Recordset::State() { return m_impl->IsOpen() ? 1 : 0; }

void Recordset::Close()
{
    m_impl->RequireOpen();
    m_impl->Reset();
}

long Recordset::FieldCount()
{
    return m_impl->IsOpen() ? static_cast<long>(m_impl->columns.size()) : 0;
}

void Recordset::Open(Connection& connection, const std::string& commandText, int commandTimeout)
{
    if (m_impl->IsOpen())
        throw OdbcError(kAdErrObjectOpen, {"24000", 0, "The recordset is already open."});
    std::unique_ptr<Statement> statement = connection.NewStatement(commandTimeout);
    // A command without a result set leaves the recordset closed.
    if (!statement->ExecuteToFirstResultSet(commandText))
        return;
    std::vector<ColumnDescription> columns = statement->DescribeColumns();
    std::vector<FieldValue> row;
    const bool eof = !statement->Fetch();
    if (!eof)
        row = statement->ReadRow(columns);

    m_impl->statement = std::move(statement);
    m_impl->columns = std::move(columns);
    m_impl->row = std::move(row);
    m_impl->eof = eof;
    m_impl->moves = 0;
}

bool Recordset::NextRecordset()
{
    m_impl->RequireOpen();
    Impl& impl = *m_impl;
    impl.columns.clear();
    impl.row.clear();
    impl.eof = true;
    impl.moves = 0;
    if (!impl.statement->MoveToNextResultSet()) {
        impl.Reset();
        return false;
    }
    impl.columns = impl.statement->DescribeColumns();
    impl.eof = !impl.statement->Fetch();
    if (!impl.eof)
        impl.row = impl.statement->ReadRow(impl.columns);
    return true;
}

void Recordset::MoveNext()
{
    m_impl->RequireCurrentRow();
    Impl& impl = *m_impl;
    ++impl.moves;
    try {
        if (impl.statement->Fetch()) {
            impl.row = impl.statement->ReadRow(impl.columns);
            return;
        }
    } catch (...) {
        // A row that cannot be read ends the rows: no reader sees it twice.
        impl.eof = true;
        impl.row.clear();
        throw;
    }
    impl.eof = true;
    impl.row.clear();
}

void Recordset::MoveFirst()
{
    m_impl->RequireCurrentRow();
    if (m_impl->moves != 0)
        throw OdbcError(kAdErrFeatureNotAvailable, {"HY106", 0, "The cursor reads forward only."});
}

void Recordset::RefuseMove()
{
    m_impl->RequireOpen();
    throw OdbcError(kAdErrFeatureNotAvailable,
                    {"HY106", 0, "The cursor reads forward only and cannot change rows."});
}

const FieldValue& Recordset::Field(const std::string& name) const
{
    m_impl->RequireOpen();
    for (std::size_t i = 0; i < m_impl->columns.size(); ++i) {
        if (EqualNoCase(m_impl->columns[i].name, name)) {
            m_impl->RequireCurrentRow();
            return m_impl->row[i];
        }
    }
    throw OdbcError(kAdErrItemNotFound, {"42S22", 0, "The result has no field of that name."});
}

const FieldValue& Recordset::FieldAt(int position) const
{
    const std::size_t index = m_impl->Position(position);
    m_impl->RequireCurrentRow();
    return m_impl->row[index];
}

const ColumnDescription& Recordset::ColumnAt(int position) const
{
    return m_impl->columns[m_impl->Position(position)];
}

}  // namespace tolvane
