#include "app/SettingsProfile.h"

#include "app/QtText.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>

#include <cstdlib>

namespace tolvane {

SettingsProfile::SettingsProfile()
    : m_settings(QSettings::IniFormat, QSettings::UserScope, ApplicationName()),
      m_section(ApplicationName())
{
}

SettingsProfile::SettingsProfile(const QString& fileName, const QString& section)
    : m_settings(fileName, QSettings::IniFormat), m_section(section)
{
}

QString SettingsProfile::ApplicationName()
{
    const QString path = QCoreApplication::applicationFilePath();
    const QString name = QFileInfo(path).completeBaseName();
    return name.isEmpty() ? QStringLiteral("tolvane") : name;
}

QString SettingsProfile::Key(const std::string& key) const
{
    return m_section + QLatin1Char('/') + ToQString(key);
}

std::string SettingsProfile::GetProfileString(const std::string& key, const std::string& fallback)
{
    const QVariant value = m_settings.value(Key(key));
    if (!value.isValid())
        return fallback;
    // An unquoted value with commas reads back as a list: keep it as written.
    if (value.typeId() == QMetaType::QStringList)
        return ToStdString(value.toStringList().join(QLatin1Char(',')));
    return ToStdString(value.toString());
}

int SettingsProfile::GetProfileInt(const std::string& key, int fallback)
{
    const QVariant value = m_settings.value(Key(key));
    if (!value.isValid())
        return fallback;
    // Leading digits count, as the platform's profile reader takes them;
    // a value that is no number gives 0.
    const std::string text = ToStdString(value.toString());
    return static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
}

void SettingsProfile::WriteProfileString(const std::string& key, const std::string& value)
{
    m_settings.setValue(Key(key), ToQString(value));
    m_settings.sync();
}

void SettingsProfile::WriteProfileInt(const std::string& key, int value)
{
    m_settings.setValue(Key(key), QString::number(value));
    m_settings.sync();
}

}  // namespace tolvane
