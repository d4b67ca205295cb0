#include "app/qt/SettingsProfile.h"

#include "app/qt/QtText.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>

namespace tolvane {

SettingsProfile::SettingsProfile()
    : SettingsProfile(DefaultFileName(ApplicationName()), ApplicationName())
{
}

SettingsProfile::SettingsProfile(const QString& fileName, const QString& section)
    : IniProfile(fileName.toStdU16String(), ToStdString(section))
{
}

QString SettingsProfile::FileName() const
{
    return QString::fromStdU16String(File().u16string());
}

QString SettingsProfile::SectionName() const { return ToQString(Section()); }

QString SettingsProfile::ApplicationName()
{
    const QString path = QCoreApplication::applicationFilePath();
    const QString name = QFileInfo(path).completeBaseName();
    return name.isEmpty() ? QStringLiteral("tolvane") : name;
}

QString SettingsProfile::DefaultFileName(const QString& name)
{
    // Only the place is Qt's (the user's configuration folder, as earlier
    // versions kept the file); reading and writing are the profile's own.
    return QSettings(QSettings::IniFormat, QSettings::UserScope, name).fileName();
}

}  // namespace tolvane
