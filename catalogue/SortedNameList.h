#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tolvane {

// The items of a sorted combo box: kept in case-insensitive order
// whatever order they are added in; equal names stay, in arrival order.
class SortedNameList {
public:
    // Inserts the name at its sorted place; returns that index.
    int AddString(const std::string& name);
    // Adds many names at once (one Reset notification), as if added one by one.
    void AddStrings(std::vector<std::string> names);
    void ResetContent();

    int GetCount() const { return static_cast<int>(m_items.size()); }
    std::string GetText(int index) const;
    const std::vector<std::string>& Items() const { return m_items; }

    // Index of the first item that begins with `prefix`, ignoring case; -1 when none.
    int FindStringPrefix(const std::string& prefix) const;

    struct Change {
        enum Kind { Reset, ItemInserted } kind;
        int index;
    };
    using Observer = std::function<void(const Change&)>;
    void SetObserver(Observer observer) { m_observer = std::move(observer); }

private:
    std::vector<std::string> m_items;
    Observer m_observer;
};

// Byte-wise case-insensitive comparison (ASCII letters folded): <0, 0, >0.
int CompareNoCase(const std::string& a, const std::string& b);

}  // namespace tolvane
