#include "app/win32/WindowsProfile.h"

#include "platform/FileNames.h"
#include "platform/FilePlacement.h"

#include <windows.h>
#include <shlobj.h>

#include <fstream>
#include <iterator>
#include <string>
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
        std::ifstream in;
        if (!earlier.empty() && std::filesystem::is_regular_file(earlier, error))
            in.open(earlier, std::ios::binary);
        if (in.is_open()) {
            const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            // Whole and only where no profile is yet: a kill, or a second window
            // starting at the same moment, leaves the whole copy or none.
            PendingFile copy;
            if (!in.bad() && copy.Open(Utf8FromPath(file))) {
                copy.Write(bytes);
                copy.Commit(Placement::Exclusive);
            }
        }
    }
    return file;
}

}  // namespace tolvane
