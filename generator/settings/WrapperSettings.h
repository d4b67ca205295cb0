#pragma once

#include <string>

namespace tolvane {

class Profile;

// The values the window's connection was opened with; the generated Connect
// is written with them.
struct ConnectionSettings {
    std::string m_strDBServer;
    std::string m_strSelectedDB;
    std::string m_strUserId;
    std::string m_strPassword;  // never saved, and never shown to the wrapper dialog
};

// One creation's request: the selection, the derived names and the choices
// the wrapper dialog shows and sets. It holds no password.
struct WrapperRequest {
    std::string m_strDestPath;
    bool m_bCallByName = false;
    std::string m_strProcName;
    std::string m_strProcNameQuoted;
    std::string m_strHeaderFile;
    std::string m_strSourceFile;
    std::string m_strClassName;
};

// The window's record: the connection values and the request, five of whose
// values live in the user's profile between runs (ProfileKeys).
class WrapperSettings {
public:
    // All members empty; `profile` is where LoadProfile and SaveProfile go.
    explicit WrapperSettings(Profile* profile = nullptr) : m_pProfile(profile) {}
    virtual ~WrapperSettings() = default;

    WrapperSettings(const WrapperSettings&) = delete;
    WrapperSettings& operator=(const WrapperSettings&) = delete;

    // Loads the five profile keys and the recent servers, and saves the same
    // (never the password; the recent servers only once there are any);
    // without a profile nothing is loaded or saved. The window calls them at
    // its start and at its exit.
    void LoadProfile();
    void SaveProfile();

    ConnectionSettings connection;
    WrapperRequest request;
    // The servers last reached by name in the window, most recent first,
    // separated by ";" (which no server name holds).
    std::string m_strRecentServers;

private:
    Profile* m_pProfile;
};

}  // namespace tolvane
