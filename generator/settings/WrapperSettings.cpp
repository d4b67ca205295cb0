#include "generator/settings/WrapperSettings.h"

#include "generator/settings/Profile.h"

namespace tolvane {

void WrapperSettings::LoadProfile()
{
    if (!m_pProfile)
        return;
    m_strDBServer = m_pProfile->GetProfileString("DBServer", "");
    m_strRecentServers = m_pProfile->GetProfileString("RecentServers", "");
    m_strUserId = m_pProfile->GetProfileString("UserId", "");
    m_strDestPath = m_pProfile->GetProfileString("DestPath", "");
    m_strSelectedDB = m_pProfile->GetProfileString("SelectedDB", "");
    m_bCallByName = m_pProfile->GetProfileInt("CallByName", 1) == 1;
}

void WrapperSettings::SaveProfile()
{
    if (!m_pProfile)
        return;
    // The password is never part of the profile.
    m_pProfile->WriteProfileString("DBServer", m_strDBServer);
    // Only once a server was reached by name: a profile of data sources keeps its five keys.
    if (!m_strRecentServers.empty())
        m_pProfile->WriteProfileString("RecentServers", m_strRecentServers);
    m_pProfile->WriteProfileString("UserId", m_strUserId);
    m_pProfile->WriteProfileString("DestPath", m_strDestPath);
    m_pProfile->WriteProfileString("SelectedDB", m_strSelectedDB);
    m_pProfile->WriteProfileInt("CallByName", m_bCallByName ? 1 : 0);
}

}  // namespace tolvane
