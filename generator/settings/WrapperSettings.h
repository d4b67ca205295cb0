#pragma once

#include <string>

namespace tolvane {

class Profile;

// The one record of connection values, selection, derived names and
// generation options.
class WrapperSettings {
public:
    // All members empty; `profile` is where LoadProfile and SaveProfile go.
    explicit WrapperSettings(Profile* profile = nullptr) : m_pProfile(profile) {}
    virtual ~WrapperSettings() = default;

    WrapperSettings(const WrapperSettings&) = delete;
    WrapperSettings& operator=(const WrapperSettings&) = delete;

    // Loads five members from the profile, and saves the same five (never
    // the password); without a profile nothing is loaded or saved. The
    // window calls them at its start and at its exit.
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

private:
    Profile* m_pProfile;
};

}  // namespace tolvane
