#pragma once

#include "description/ListColumns.h"
#include "description/ProcedureDescription.h"
#include "description/RowList.h"

namespace tolvane {

// The parameter list as a view of a description: column 0 the row number,
// then name, direction, type and size; the item data is the ODBC type code.
// It holds no rows of its own; Changed tells the views that the description
// was replaced.
class ParameterList : public RowList {
public:
    explicit ParameterList(const ProcedureDescription& description) : m_description(&description) {}

    int GetItemCount() const override;
    std::string GetItemText(int row, int column) const override;
    long GetItemData(int row) const override;
    const ProcedureDescription* Description() const override { return m_description; }
    void Changed() const { Notify(); }

private:
    const ProcedureDescription* m_description;
};

// The result-column list as a view of a description: number, name, type, size.
class ResultColumnList : public RowList {
public:
    explicit ResultColumnList(const ProcedureDescription& description) : m_description(&description) {}

    int GetItemCount() const override;
    std::string GetItemText(int row, int column) const override;
    long GetItemData(int) const override { return 0; }
    const ProcedureDescription* Description() const override { return m_description; }
    void Changed() const { Notify(); }

private:
    const ProcedureDescription* m_description;
};

// What the window's Returned Recordset list shows: the columns of every
// result set (numbered "2:0" with their set when there are several), then
// one row per remark of the description (the reason the columns are unknown,
// a parameter ADO cannot pass), its text in the Name column. The generator
// reads the description, never these rows.
class ResultListWithRemarks : public RowList {
public:
    explicit ResultListWithRemarks(const ProcedureDescription& description) : m_columns(description) {}

    int GetItemCount() const override;
    std::string GetItemText(int row, int column) const override;
    long GetItemData(int) const override { return 0; }
    void Changed() const { Notify(); }

private:
    ResultColumnList m_columns;
};

}  // namespace tolvane
