#include "generator/settings/WrapperSettings.h"

#include "generator/settings/Profile.h"

namespace tolvane {

namespace {

// The profile's text keys, in the order they are read and written, and the
// value each keeps; then CallByName, kept as 1 or 0.
using Text = std::string& (*)(WrapperSettings&);
const struct {
    const char* key;
    Text text;
} kTextKeys[] = {
    {"DBServer", [](WrapperSettings& s) -> std::string& { return s.connection.m_strDBServer; }},
    {"UserId", [](WrapperSettings& s) -> std::string& { return s.connection.m_strUserId; }},
    {"DestPath", [](WrapperSettings& s) -> std::string& { return s.request.m_strDestPath; }},
    {"SelectedDB", [](WrapperSettings& s) -> std::string& { return s.connection.m_strSelectedDB; }},
};
constexpr const char* kCallByNameKey = "CallByName";
constexpr const char* kRecentServersKey = "RecentServers";

}  // namespace

void WrapperSettings::LoadProfile()
{
    if (!m_pProfile)
        return;
    for (const auto& entry : kTextKeys)
        entry.text(*this) = m_pProfile->GetProfileString(entry.key, "");
    request.m_bCallByName = m_pProfile->GetProfileInt(kCallByNameKey, 1) == 1;
    m_strRecentServers = m_pProfile->GetProfileString(kRecentServersKey, "");
}

void WrapperSettings::SaveProfile()
{
    if (!m_pProfile)
        return;
    // The password is never part of the profile.
    for (const auto& entry : kTextKeys)
        m_pProfile->WriteProfileString(entry.key, entry.text(*this));
    m_pProfile->WriteProfileInt(kCallByNameKey, request.m_bCallByName ? 1 : 0);
    // Only once a server was reached by name: a profile of data sources keeps its five keys.
    if (!m_strRecentServers.empty())
        m_pProfile->WriteProfileString(kRecentServersKey, m_strRecentServers);
}

}  // namespace tolvane
