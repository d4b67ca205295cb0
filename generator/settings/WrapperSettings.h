#pragma once

#include "description/RowList.h"

#include <string>

namespace tolvane {

class Profile;

// The one record of connection values, selection, derived names,
// generation options and references to the two lists.
class WrapperSettings {
public:
    // Loads five members from the profile; without a profile nothing is loaded.
    explicit WrapperSettings(Profile* profile = nullptr);
    // Saves the same five members (never the password).
    virtual ~WrapperSettings();

    WrapperSettings(const WrapperSettings&) = delete;
    WrapperSettings& operator=(const WrapperSettings&) = delete;

    void LoadProfile();
    void SaveProfile();

    std::string m_strDBServer;
    std::string m_strUserId;
    std::string m_strDestPath;
    std::string m_strSelectedDB;
    std::string m_strPassword;
    bool m_bCallByName = false;
    std::string m_strProcName;
    std::string m_strProcNameQuoted;
    std::string m_strHeaderFile;
    std::string m_strSourceFile;
    std::string m_strClassName;
    const RowList* m_pParamList = nullptr;
    const RowList* m_pResultList = nullptr;
    std::string m_strRecordSetType;

private:
    Profile* m_pProfile;
};

}  // namespace tolvane
