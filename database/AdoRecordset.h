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
    std::string text;       // Text (and Binary bytes)
    std::int64_t integer = 0;
    double real = 0.0;
    // The value as text, as a variant conversion to text gives it.
    std::string ToText() const;
};

// The ADO-recordset object: a statement handle and its current row.
// The catalogue readers use these members directly; they raise ComError
// where ADO would.
class Recordset {
public:
    virtual ~Recordset() = default;
    virtual bool IsEOF() = 0;
    // 0 closed, 1 open.
    virtual long State() = 0;
    virtual void Close() = 0;
    virtual long FieldCount() = 0;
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
    bool GetFieldValue(const std::string& name, FieldValue& value);
    bool GetFieldText(const std::string& name, std::string& text);
    bool GetFieldTextAt(int position, std::string& text);
    std::string GetFieldNameAt(int position);
    int GetFieldTypeAt(int position);
    std::string GetFieldSizeAt(int position);

    CADODatabase* m_pDatabase;
    std::unique_ptr<Recordset> m_pRecordset;
};

}  // namespace tolvane
