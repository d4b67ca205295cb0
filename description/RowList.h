#pragma once

#include <functional>
#include <string>

namespace tolvane {

struct ProcedureDescription;

// What the window's list views read of a list: the three read operations of
// a list view. Views hear through the observer that the rows were replaced.
class RowList {
public:
    virtual ~RowList() = default;

    virtual int GetItemCount() const = 0;
    // A cell outside the rows or columns reads as an empty text.
    virtual std::string GetItemText(int row, int column) const = 0;
    // Item data of a row; 0 outside the rows.
    virtual long GetItemData(int row) const = 0;
    // The description the list shows, when it is a view of one.
    virtual const ProcedureDescription* Description() const { return nullptr; }

    using Observer = std::function<void()>;
    void SetObserver(Observer observer) { m_observer = std::move(observer); }

protected:
    void Notify() const
    {
        if (m_observer)
            m_observer();
    }

private:
    Observer m_observer;
};

// Rows of a list that may be missing: none.
inline int RowCount(const RowList* list) { return list ? list->GetItemCount() : 0; }

}  // namespace tolvane
