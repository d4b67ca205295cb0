#pragma once

#include "database/AdoDatabase.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace tolvane {

// A field value as read from the current row.
struct FieldValue {
    enum class Kind { Empty, Null, Text, Integer, Real, Binary } kind = Kind::Empty;
    std::string text;  // Text (and Binary bytes)
    std::int64_t integer = 0;
    double real = 0.0;
    // The value as text, as a variant conversion to text gives it.
    std::string ToText() const;
};

struct ColumnDescription;

// The ADO-recordset object: a statement and its current row, read forward
// only. The catalogue readers use these members directly; they raise
// ComError where ADO would.
class Recordset {
public:
    Recordset();
    virtual ~Recordset();
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    // True past the last row; raises on a closed recordset.
    virtual bool IsEOF();
    // 0 closed, 1 open.
    virtual long State();
    // Frees the statement; raises on a closed recordset.
    virtual void Close();
    // The columns of the result; 0 when closed.
    virtual long FieldCount();
    // The batch's next result set (ADO's NextRecordset); false, and closed,
    // when none is left. A statement's error raises, leaving the recordset
    // open without a row, so that the results after it can still be read.
    bool NextRecordset();

private:
    friend class CADORecordset;
    // The operations CADORecordset wraps; all raise ComError.
    void Open(Connection& connection, const std::string& commandText, int commandTimeout);
    void MoveNext();
    // Forward only: back to the first row only from the first row.
    void MoveFirst();
    // MoveLast, MovePrevious and Delete, which a forward-only, read-only
    // cursor cannot do.
    void RefuseMove();
    const FieldValue& Field(const std::string& name) const;
    const FieldValue& FieldAt(int position) const;
    const ColumnDescription& ColumnAt(int position) const;

    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

enum RecordsetAction {
    rsMoveFirst = 0,
    rsMoveLast = 1,
    rsMoveNext = 2,
    rsMovePrevious = 3,
    rsDelete = 6
};

class CADORecordset {
public:
    CADORecordset(CADODatabase* database, int cacheSize);
    virtual ~CADORecordset();

    CADORecordset(const CADORecordset&) = delete;
    CADORecordset& operator=(const CADORecordset&) = delete;

    bool Open(std::string commandText);
    bool DoAction(int action);
    // DoAction(rsMoveNext) with no box: a failure of any kind is the
    // connection's diagnostic.
    bool MoveNext();
    // After an Open of a batch: on to its next result set.
    enum class NextResult { Opened, Failed, None };
    NextResult NextRecordset();
    bool GetFieldValue(const std::string& name, FieldValue& value);
    bool GetFieldText(const std::string& name, std::string& text);
    bool GetFieldTextAt(int position, std::string& text);
    bool GetFieldValueAt(int position, FieldValue& value);
    std::string GetFieldNameAt(int position);
    int GetFieldTypeAt(int position);
    std::string GetFieldSizeAt(int position);

    CADODatabase* m_pDatabase;
    std::unique_ptr<Recordset> m_pRecordset;

private:
    enum class Moved { Yes, Failed, FailedUnknown };
    Moved Move(int action);
    int m_nCacheSize = 1;  // accepted; the rows come forward one by one anyway
};

}  // namespace tolvane
