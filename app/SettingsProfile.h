#pragma once

#include "generator/settings/Profile.h"

#include <QSettings>
#include <QString>

namespace tolvane {

// The user's profile: a per-user ini file in the configuration folder,
// one section; both named after the executable's file name without its
// extension ("tolvane").
class SettingsProfile : public Profile {
public:
    SettingsProfile();
    // An explicit file and section, for tools and tests.
    SettingsProfile(const QString& fileName, const QString& section);

    std::string GetProfileString(const std::string& key, const std::string& fallback) override;
    int GetProfileInt(const std::string& key, int fallback) override;
    void WriteProfileString(const std::string& key, const std::string& value) override;
    void WriteProfileInt(const std::string& key, int value) override;

    QString FileName() const { return m_settings.fileName(); }
    QString Section() const { return m_section; }

    // The executable's file name without its extension.
    static QString ApplicationName();

private:
    QString Key(const std::string& key) const;

    QSettings m_settings;
    QString m_section;
};

}  // namespace tolvane
