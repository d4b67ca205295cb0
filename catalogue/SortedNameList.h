#pragma once

#include "description/ProcedureName.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tolvane {

// The items of a sorted combo box: kept in case-insensitive order of their
// text whatever order they are added in; equal texts stay, in arrival order.
// A procedure item also carries its owner and its own name (as a combo box
// carries item data), so callers never split the text.
class SortedNameList {
public:
    // Inserts the text at its sorted place; returns that index. Its owner is
    // empty and its name is the text.
    int AddString(const std::string& text);
    // Inserts a procedure, shown as ProcedureName::Text.
    int AddItem(const ProcedureName& procedure);
    // Adds many at once (one Reset notification), as if added one by one.
    void AddStrings(std::vector<std::string> texts);
    void AddItems(std::vector<ProcedureName> procedures);
    void ResetContent();

    int GetCount() const { return static_cast<int>(m_items.size()); }
    std::string GetText(int index) const;
    const std::vector<std::string>& Items() const { return m_items; }
    // The item's owner and own name; empty for an index out of range.
    ProcedureName GetItemData(int index) const;

    // Index of the first item that begins with `prefix`, ignoring case; -1 when none.
    int FindStringPrefix(const std::string& prefix) const;

    struct Change {
        enum Kind { Reset, ItemInserted } kind;
        int index;
    };
    using Observer = std::function<void(const Change&)>;
    void SetObserver(Observer observer) { m_observer = std::move(observer); }

private:
    struct Pending;
    std::uint32_t OwnerId(const std::string& owner, bool shipped = false);
    void Merge(std::vector<Pending> added);

    std::vector<std::string> m_items;
    // Per item, its owner (and whether it is shipped) as an index into
    // m_owners: a catalogue has few owners.
    struct Owner {
        std::string name;
        bool shipped = false;
    };
    std::vector<std::uint32_t> m_ownerOf;
    std::vector<Owner> m_owners;
    std::uint32_t m_lastOwner = 0;
    Observer m_observer;
};

// Byte-wise case-insensitive comparison (ASCII letters folded): <0, 0, >0.
int CompareNoCase(const std::string& a, const std::string& b);

}  // namespace tolvane
