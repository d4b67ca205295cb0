#pragma once

#include "database/AdoRecordset.h"

#include <cstdlib>

namespace tolvane {

// Closes what a command left open; raises as Close does.
inline void CloseIfOpen(CADORecordset& recordset)
{
    if (recordset.m_pRecordset->State() != 0)
        recordset.m_pRecordset->Close();
}

// A number of the current row: an integer field as it is, a text by its
// leading decimal number; 0 for NULL or a field that cannot be read.
inline long long FieldNumber(const FieldValue& value)
{
    switch (value.kind) {
    case FieldValue::Kind::Integer: return value.integer;
    case FieldValue::Kind::Real: return static_cast<long long>(value.real);
    case FieldValue::Kind::Text: return std::atoll(value.text.c_str());
    default: return 0;
    }
}

inline long long FieldNumberAt(CADORecordset& recordset, int position)
{
    FieldValue value;
    return recordset.GetFieldValueAt(position, value) ? FieldNumber(value) : 0;
}

inline long long FieldNumberNamed(CADORecordset& recordset, const std::string& name)
{
    FieldValue value;
    return recordset.GetFieldValue(name, value) ? FieldNumber(value) : 0;
}

}  // namespace tolvane
