#include "catalogue/SortedNameList.h"

#include <algorithm>
#include <iterator>

namespace tolvane {

namespace {
unsigned char Fold(unsigned char c) { return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c; }
}  // namespace

int CompareNoCase(const std::string& a, const std::string& b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char x = Fold(static_cast<unsigned char>(a[i]));
        const unsigned char y = Fold(static_cast<unsigned char>(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

int SortedNameList::AddString(const std::string& name)
{
    // After every equal item, so equal names keep their arrival order.
    auto place = std::upper_bound(m_items.begin(), m_items.end(), name,
                                  [](const std::string& value, const std::string& item) {
                                      return CompareNoCase(value, item) < 0;
                                  });
    const int index = static_cast<int>(place - m_items.begin());
    m_items.insert(place, name);
    if (m_observer)
        m_observer(Change{Change::ItemInserted, index});
    return index;
}

void SortedNameList::AddStrings(std::vector<std::string> names)
{
    const auto less = [](const std::string& a, const std::string& b) { return CompareNoCase(a, b) < 0; };
    std::stable_sort(names.begin(), names.end(), less);
    std::vector<std::string> merged;
    merged.reserve(m_items.size() + names.size());
    // Among equal names the ones already there came first.
    std::merge(std::make_move_iterator(m_items.begin()), std::make_move_iterator(m_items.end()),
               std::make_move_iterator(names.begin()), std::make_move_iterator(names.end()),
               std::back_inserter(merged), less);
    m_items = std::move(merged);
    if (m_observer)
        m_observer(Change{Change::Reset, -1});
}

void SortedNameList::ResetContent()
{
    m_items.clear();
    if (m_observer)
        m_observer(Change{Change::Reset, -1});
}

std::string SortedNameList::GetText(int index) const
{
    if (index < 0 || index >= GetCount())
        return {};
    return m_items[static_cast<std::size_t>(index)];
}

int SortedNameList::FindStringPrefix(const std::string& prefix) const
{
    for (int i = 0; i < GetCount(); ++i) {
        const std::string& item = m_items[static_cast<std::size_t>(i)];
        if (item.size() >= prefix.size() && CompareNoCase(item.substr(0, prefix.size()), prefix) == 0)
            return i;
    }
    return -1;
}

}  // namespace tolvane
