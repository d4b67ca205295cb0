#include "platform/FileNames.h"

#ifdef _WIN32
#include <windows.h>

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

std::string FileNameKey(std::string_view name)
{
#ifdef _WIN32
    const std::wstring wide = PathFromUtf8(name).wstring();
    if (wide.empty())
        return {};
    // The invariant upper case of each letter, as the file system's own table has it.
    std::wstring upper(wide.size(), L'\0');
    const int size = ::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, wide.data(),
                                     static_cast<int>(wide.size()), upper.data(),
                                     static_cast<int>(upper.size()), nullptr, nullptr, 0);
    if (size <= 0)
        return std::string(name);
    upper.resize(static_cast<std::size_t>(size));
    return Utf8FromPath(std::filesystem::path(upper));
#else
    return std::string(name);
#endif
}

std::optional<std::string> WindowsFolderNameRefusal(std::string_view folder)
{
    const auto isSeparator = [](char c) { return c == '/' || c == '\\'; };
    std::string_view rest = folder;
    while (!rest.empty() && isSeparator(rest.back()))
        rest.remove_suffix(1);
    bool last = true;
    while (!rest.empty()) {
        std::size_t start = rest.size();
        while (start > 0 && !isSeparator(rest[start - 1]))
            --start;
        const std::string_view part = rest.substr(start);
        // "." and ".." are the folder itself and its parent; "X:" is a drive.
        if (!part.empty() && part != "." && part != ".." && (part.back() == ' ' || part.back() == '.')) {
            const std::string what = part.back() == ' ' ? "a blank" : "a dot";
            std::string message = "the folder name \"" + std::string(folder) + "\" ";
            if (!last)
                message += "has a part (\"" + std::string(part) + "\") that ";
            return message + "ends with " + what + ", which Windows drops";
        }
        rest = rest.substr(0, start);
        while (!rest.empty() && isSeparator(rest.back()))
            rest.remove_suffix(1);
        last = false;
    }
    return std::nullopt;
}

std::optional<std::string> FolderNameRefusal(std::string_view folder)
{
#ifdef _WIN32
    return WindowsFolderNameRefusal(folder);
#else
    (void)folder;
    return std::nullopt;
#endif
}

}  // namespace tolvane
