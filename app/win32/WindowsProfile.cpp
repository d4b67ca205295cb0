#include "app/win32/WindowsProfile.h"

#include <windows.h>
#include <shlobj.h>

#include <system_error>

namespace tolvane {

namespace {

std::filesystem::path KnownFolder(int folder)
{
    wchar_t path[MAX_PATH] = {};
    if (SHGetFolderPathW(nullptr, folder, nullptr, SHGFP_TYPE_CURRENT, path) != S_OK)
        return {};
    return path;
}

std::filesystem::path WindowsFolder()
{
    wchar_t path[MAX_PATH] = {};
    const UINT length = GetWindowsDirectoryW(path, MAX_PATH);
    return length > 0 && length < MAX_PATH ? std::filesystem::path(path) : std::filesystem::path();
}

}  // namespace

std::filesystem::path WindowsProfileFile(const std::wstring& name)
{
    std::filesystem::path folder = KnownFolder(CSIDL_APPDATA);
    if (folder.empty())
        folder = std::filesystem::current_path();
    folder /= L"Tolvane";
    const std::filesystem::path file = folder / (name + L".ini");
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (!std::filesystem::exists(file, error)) {
        const std::filesystem::path earlier = WindowsFolder() / (name + L".ini");
        if (!earlier.empty() && std::filesystem::is_regular_file(earlier, error))
            std::filesystem::copy_file(earlier, file, error);
    }
    return file;
}

}  // namespace tolvane
