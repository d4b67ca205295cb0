#pragma once

#include "app/controller/IniProfile.h"

#include <QString>

namespace tolvane {

// The user's profile: a per-user key=value file in the configuration
// folder, one section; both named after the executable's file name
// without its extension ("tolvane").
class SettingsProfile : public IniProfile {
public:
    SettingsProfile();
    // An explicit file and section, for tools and tests.
    SettingsProfile(const QString& fileName, const QString& section);

    QString FileName() const;
    QString SectionName() const;

    // The executable's file name without its extension.
    static QString ApplicationName();
    // Where the profile of that name lives for this user.
    static QString DefaultFileName(const QString& name);
};

}  // namespace tolvane
