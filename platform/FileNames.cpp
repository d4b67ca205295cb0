#include "platform/FileNames.h"

#ifdef _WIN32
#include <cwchar>
#endif

namespace tolvane {

std::filesystem::path PathFromUtf8(std::string_view name)
{
    return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

std::string Utf8FromPath(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::FILE* OpenFile(const std::string& name, const char* mode)
{
#ifdef _WIN32
    const std::wstring wideMode(mode, mode + std::char_traits<char>::length(mode));
    return ::_wfopen(PathFromUtf8(name).c_str(), wideMode.c_str());
#else
    return std::fopen(name.c_str(), mode);
#endif
}

bool EndsInSeparator(std::string_view folder)
{
    if (folder.empty())
        return false;
    const char last = folder.back();
#ifdef _WIN32
    return last == '/' || last == '\\' || (folder.size() == 2 && last == ':');
#else
    return last == '/';
#endif
}

std::string FolderPart(std::string_view path)
{
    std::size_t end = path.size();
    while (end > 0 && !EndsInSeparator(path.substr(0, end)))
        --end;
    return std::string(path.substr(0, end));
}

std::string WithTrailingSeparator(const std::string& folder)
{
    if (folder.empty() || EndsInSeparator(folder))
        return folder;
#ifdef _WIN32
    // A folder written with backslashes only gets one more; "/" works as well.
    if (folder.find('\\') != std::string::npos && folder.find('/') == std::string::npos)
        return folder + '\\';
#endif
    return folder + '/';
}

}  // namespace tolvane
