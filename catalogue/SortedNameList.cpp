#include "catalogue/SortedNameList.h"

#include "platform/AsciiCase.h"

#include <algorithm>
#include <iterator>

namespace tolvane {

int CompareNoCase(const std::string& a, const std::string& b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto x = static_cast<unsigned char>(LowerAsciiLetter(a[i]));
        const auto y = static_cast<unsigned char>(LowerAsciiLetter(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

struct SortedNameList::Pending {
    std::string text;
    std::uint32_t owner;
};

std::uint32_t SortedNameList::OwnerId(const std::string& owner, bool shipped)
{
    const auto same = [&](const Owner& entry) { return entry.name == owner && entry.shipped == shipped; };
    // Rows arrive grouped by owner: the last one found is the likely one.
    if (m_lastOwner < m_owners.size() && same(m_owners[m_lastOwner]))
        return m_lastOwner;
    const auto found = std::find_if(m_owners.begin(), m_owners.end(), same);
    m_lastOwner = static_cast<std::uint32_t>(found - m_owners.begin());
    if (found == m_owners.end())
        m_owners.push_back({owner, shipped});
    return m_lastOwner;
}

int SortedNameList::AddString(const std::string& text) { return AddItem(ProcedureName{"", text}); }

int SortedNameList::AddItem(const ProcedureName& procedure)
{
    const std::string text = procedure.Text();
    // After every equal item, so equal texts keep their arrival order.
    const auto place = std::upper_bound(m_items.begin(), m_items.end(), text,
                                        [](const std::string& value, const std::string& item) {
                                            return CompareNoCase(value, item) < 0;
                                        });
    const auto index = place - m_items.begin();
    const std::uint32_t owner = OwnerId(procedure.owner, procedure.shipped);
    m_items.insert(place, text);
    m_ownerOf.insert(m_ownerOf.begin() + index, owner);
    if (m_observer)
        m_observer(Change{Change::ItemInserted, static_cast<int>(index)});
    return static_cast<int>(index);
}

void SortedNameList::AddStrings(std::vector<std::string> texts)
{
    std::vector<Pending> added;
    added.reserve(texts.size());
    const std::uint32_t none = OwnerId("");
    for (std::string& text : texts)
        added.push_back({std::move(text), none});
    Merge(std::move(added));
}

void SortedNameList::AddItems(std::vector<ProcedureName> procedures)
{
    std::vector<Pending> added;
    added.reserve(procedures.size());
    for (ProcedureName& procedure : procedures) {
        const std::uint32_t owner = OwnerId(procedure.owner, procedure.shipped);
        added.push_back({procedure.ShowsOwner() ? procedure.Text() : std::move(procedure.name), owner});
    }
    Merge(std::move(added));
}

void SortedNameList::Merge(std::vector<Pending> added)
{
    const auto less = [](const Pending& a, const Pending& b) { return CompareNoCase(a.text, b.text) < 0; };
    std::stable_sort(added.begin(), added.end(), less);
    std::vector<std::string> items;
    std::vector<std::uint32_t> owners;
    items.reserve(m_items.size() + added.size());
    owners.reserve(m_items.size() + added.size());
    // Among equal texts the ones already there come first.
    std::size_t old = 0;
    for (Pending& next : added) {
        while (old < m_items.size() && CompareNoCase(next.text, m_items[old]) >= 0) {
            items.push_back(std::move(m_items[old]));
            owners.push_back(m_ownerOf[old++]);
        }
        items.push_back(std::move(next.text));
        owners.push_back(next.owner);
    }
    for (; old < m_items.size(); ++old) {
        items.push_back(std::move(m_items[old]));
        owners.push_back(m_ownerOf[old]);
    }
    m_items = std::move(items);
    m_ownerOf = std::move(owners);
    if (m_observer)
        m_observer(Change{Change::Reset, -1});
}

void SortedNameList::ResetContent()
{
    m_items.clear();
    m_ownerOf.clear();
    if (m_observer)
        m_observer(Change{Change::Reset, -1});
}

std::string SortedNameList::GetText(int index) const
{
    if (index < 0 || index >= GetCount())
        return {};
    return m_items[static_cast<std::size_t>(index)];
}

ProcedureName SortedNameList::GetItemData(int index) const
{
    if (index < 0 || index >= GetCount())
        return {"", ""};
    const std::string& text = m_items[static_cast<std::size_t>(index)];
    const Owner& owner = m_owners[m_ownerOf[static_cast<std::size_t>(index)]];
    ProcedureName item{owner.name, text, owner.shipped};
    if (item.ShowsOwner())
        item.name = text.substr(item.owner.size() + 1);
    return item;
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
