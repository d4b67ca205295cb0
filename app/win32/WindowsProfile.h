#pragma once

#include <filesystem>

namespace tolvane {

// The profile's file: tolvane.ini in the user's application-data folder
// (%APPDATA%\Tolvane), which the user can write. When it is missing and an
// earlier version's file lies in the Windows folder, that one is copied
// over once and read from then on.
std::filesystem::path WindowsProfileFile(const std::wstring& name);

}  // namespace tolvane
