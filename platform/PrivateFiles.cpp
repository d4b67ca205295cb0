/*
 * Makes folders for this process under the system's temporary folder, replaces files by way of a
 * staging file, and sets environment variables. The path of each folder made goes into one
 * mutex-guarded list, whose destructor removes the folders and their contents when the program's
 * statics are destroyed. An end that skips static destructors, such as std::_Exit, leaves them on
 * disk.
 */
#include "platform/PrivateFiles.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tolvane::platform {
namespace {

#ifdef _WIN32
std::wstring Wide(const std::string& text)
{
    if (text.empty())
        return {};
    // The first call only measures. The size is passed explicitly, so no terminator is counted:
    // the two bytes of "é" give a length of 1.
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}
#endif

// The folders made, removed at the end of the program.
class MadeFolders {
public:
    void Add(const std::string& folder)
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_folders.push_back(folder);
    }
    ~MadeFolders()
    {
        for (const std::string& folder : m_folders) {
            std::error_code ignored;
            // With the error_code a folder that cannot be removed throws nothing out of the
            // destructor, and the rest still get their turn.
            std::filesystem::remove_all(folder, ignored);
        }
    }

private:
    std::mutex m_lock;
    std::vector<std::string> m_folders;
};

MadeFolders& Made()
{
    static MadeFolders folders;
    return folders;
}

}  // namespace

std::optional<std::string> MakePrivateFolder(const std::string& prefix)
{
    std::error_code error;
    const std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
    if (error)
        return std::nullopt;
#ifdef _WIN32
    // The user's own temporary folder is closed to other users; a folder made
    // there inherits that.
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path folder =
            temporary / (prefix + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(attempt));
        // Creation fails on an existing name, so a folder already there is not taken over; only
        // that failure tries the next number, as from 4120-0 to 4120-1.
        if (CreateDirectoryW(folder.wstring().c_str(), nullptr)) {
            Made().Add(folder.string());
            return folder.string();
        }
        if (GetLastError() != ERROR_ALREADY_EXISTS)
            return std::nullopt;
    }
    return std::nullopt;
#else
    std::string pattern = (temporary / (prefix + "XXXXXX")).string();
    // mkdtemp writes the name it chose over the six X's, so `pattern` then holds the real path.
    if (!mkdtemp(pattern.data()))  // mode 0700
        return std::nullopt;
    Made().Add(pattern);
    return pattern;
#endif
}

bool WritePrivateFile(const std::string& path, const std::string& content)
{
    // Beside the target, so the rename stays within one file system. The name is fixed: two
    // writers of one path must not overlap.
    const std::string staging = path + ".new";
#ifdef _WIN32
    HANDLE file = CreateFileW(Wide(staging).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const bool wrote = WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr) &&
                       written == content.size();
    // Opened without sharing, the file cannot be moved until this handle is closed.
    CloseHandle(file);
    return wrote && MoveFileExW(Wide(staging).c_str(), Wide(path).c_str(), MOVEFILE_REPLACE_EXISTING);
#else
    // A leftover staging file would make O_EXCL fail, and the mode 0600 applies only to a file
    // that open creates.
    unlink(staging.c_str());
    const int file = open(staging.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (file < 0)
        return false;
    std::size_t done = 0;
    while (done < content.size()) {
        const ssize_t wrote = write(file, content.data() + done, content.size() - done);
        if (wrote <= 0) {
            close(file);
            unlink(staging.c_str());
            return false;
        }
        done += static_cast<std::size_t>(wrote);
    }
    // Some write errors show only at close, so the old file is replaced only after it succeeds.
    if (close(file) != 0 || rename(staging.c_str(), path.c_str()) != 0) {
        unlink(staging.c_str());
        return false;
    }
    return true;
#endif
}

// Replaces an existing value. An empty value removes the variable on Windows but sets it empty
// elsewhere. Other threads should not be reading the environment meanwhile.
void SetEnvironmentValue(const std::string& name, const std::string& value)
{
#ifdef _WIN32
    _wputenv_s(Wide(name).c_str(), Wide(value).c_str());
#else
    setenv(name.c_str(), value.c_str(), 1);
#endif
}

}  // namespace tolvane::platform
