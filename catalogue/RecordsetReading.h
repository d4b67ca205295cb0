#pragma once

#include "database/AdoRecordset.h"

namespace tolvane {

// Closes what a command left open; raises as Close does.
inline void CloseIfOpen(CADORecordset& recordset)
{
    if (recordset.m_pRecordset->State() != 0)
        recordset.m_pRecordset->Close();
}

}  // namespace tolvane
