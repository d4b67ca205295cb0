#pragma once

#include <QString>

#include <string>

namespace tolvane {

// The core's 8-bit texts are UTF-8 here, the desktop's locale.
inline QString ToQString(const std::string& text) { return QString::fromStdString(text); }
inline std::string ToStdString(const QString& text) { return text.toStdString(); }

}  // namespace tolvane
