#include "platform/PlatformFiles.h"

#include "platform/FileNames.h"
#include "platform/StopRequests.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

namespace tolvane::platform {

std::error_code LastLibraryError() { return {errno, std::generic_category()}; }

bool IsOutOfRoom(const std::error_code& error)
{
    if (error.category() == std::generic_category()) {
        switch (error.value()) {
        case ENOSPC:
        case EFBIG:
#ifdef EDQUOT
        case EDQUOT:
#endif
#ifdef EROFS
        case EROFS:
#endif
            return true;
        default: return false;
        }
    }
#ifdef _WIN32
    if (error.category() == std::system_category()) {
        switch (error.value()) {
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
        case 1295:  // ERROR_DISK_QUOTA_EXCEEDED, missing from some headers
        case ERROR_FILE_TOO_LARGE:
        case ERROR_WRITE_PROTECT: return true;
        default: return false;
        }
    }
#endif
    return false;
}

namespace {
// Without the full stop and line end some systems end their texts with.
std::string Trimmed(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.'))
        text.pop_back();
    return text;
}
}  // namespace

#ifdef _WIN32

namespace {
std::FILE* StreamOf(int fd)
{
    if (fd < 0)
        return nullptr;
    std::FILE* file = ::_fdopen(fd, "w+b");
    if (!file)
        ::_close(fd);
    return file;
}
}  // namespace

std::FILE* CreateNewFile(const std::string& path)
{
    const std::filesystem::path native = PathFromUtf8(path);
    return StreamOf(::_wopen(native.c_str(), _O_CREAT | _O_EXCL | _O_RDWR | _O_BINARY | _O_NOINHERIT,
                             _S_IREAD | _S_IWRITE));
}

std::FILE* CreateUnnamedFile(const std::string&) { return nullptr; }

bool ExchangeNames(const std::string&, const std::string&) { return false; }

bool IdentityAt(const std::string&, FileIdentity&) { return false; }
bool IdentityOf(std::FILE*, FileIdentity&) { return false; }

std::error_code LastSystemError() { return {static_cast<int>(::GetLastError()), std::system_category()}; }

std::string ReasonText(const std::error_code& error)
{
    if (error.category() != std::system_category())
        return Trimmed(error.message());
    // The system's own words, in UTF-8.
    wchar_t* text = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        static_cast<DWORD>(error.value()), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    if (length == 0 || !text)
        return "system error " + std::to_string(error.value());
    const std::string utf8 = Utf8FromPath(std::filesystem::path(std::wstring(text, length)));
    ::LocalFree(text);
    return Trimmed(utf8);
}

FolderLock::FolderLock(std::string folder) : m_strPath(WithTrailingSeparator(folder) + kLockFileName) {}

FolderLock::~FolderLock() { Close(); }

void FolderLock::Close(bool)
{
    const std::lock_guard guard(m_mutex);
    m_holders = 0;
    if (m_handle)
        ::CloseHandle(static_cast<HANDLE>(std::exchange(m_handle, nullptr)));
}

// Removed when closed: nothing is ever left.
void FolderLock::RemoveIfLeft() {}

bool FolderLock::Lock(std::error_code& error)
{
    const std::lock_guard guard(m_mutex);
    if (m_holders > 0) {
        ++m_holders;
        return true;
    }
    // Opened without sharing and removed when closed: another run waits
    // while it is open, and nothing is left even if this run is killed.
    const std::filesystem::path native = PathFromUtf8(m_strPath);
    const auto started = std::chrono::steady_clock::now();
    const auto giveUp = started + std::chrono::minutes(1);
    for (;;) {
        const HANDLE handle = ::CreateFileW(native.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                            FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            m_handle = handle;
            ++m_holders;
            return true;
        }
        const DWORD code = ::GetLastError();
        // In use, or being removed by the run that held it: waited for a
        // generous minute, unless the run is told to stop.
        if ((code != ERROR_SHARING_VIOLATION && code != ERROR_ACCESS_DENIED) ||
            std::chrono::steady_clock::now() >= giveUp || StopRequestSignal() != 0) {
            error = {static_cast<int>(code), std::system_category()};
            return false;
        }
        if (std::chrono::steady_clock::now() - started >= std::chrono::seconds(1))
            Notice(0);  // Windows does not tell who holds a file open
        ::Sleep(2);
    }
}

void FolderLock::Unlock()
{
    const std::lock_guard guard(m_mutex);
    if (m_holders == 0 || --m_holders > 0 || !m_handle)
        return;
    ::CloseHandle(static_cast<HANDLE>(std::exchange(m_handle, nullptr)));
}

PlaceOutcome NameExclusive(std::FILE*, const std::string&) { return PlaceOutcome::Failed; }

PlaceOutcome MoveExclusive(const std::string& from, const std::string& to)
{
    // Without MOVEFILE_REPLACE_EXISTING the move fails when the name is taken.
    const std::filesystem::path source = PathFromUtf8(from);
    const std::filesystem::path target = PathFromUtf8(to);
    if (::MoveFileExW(source.c_str(), target.c_str(), 0))
        return PlaceOutcome::Placed;
    const DWORD error = ::GetLastError();
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS)
        return PlaceOutcome::Exists;
    return PlaceOutcome::Failed;
}

#else

std::error_code LastSystemError() { return LastLibraryError(); }

bool IdentityAt(const std::string& path, FileIdentity& identity)
{
    struct stat named {};
    if (::lstat(path.c_str(), &named) != 0)
        return false;
    identity = {static_cast<unsigned long long>(named.st_dev), static_cast<unsigned long long>(named.st_ino)};
    return true;
}

bool IdentityOf(std::FILE* file, FileIdentity& identity)
{
    struct stat opened {};
    if (::fstat(::fileno(file), &opened) != 0)
        return false;
    identity = {static_cast<unsigned long long>(opened.st_dev), static_cast<unsigned long long>(opened.st_ino)};
    return true;
}

std::string ReasonText(const std::error_code& error) { return Trimmed(error.message()); }

FolderLock::FolderLock(std::string folder) : m_strPath(WithTrailingSeparator(folder) + kLockFileName) {}

namespace {
// The process that holds the flock on the file, from /proc/locks; 0 where
// it cannot be told (no /proc, another system).
long LockHolder(const FolderLock::Identity& identity)
{
    std::FILE* locks = std::fopen("/proc/locks", "r");
    if (!locks)
        return 0;
    const dev_t device = static_cast<dev_t>(identity.device);
    char wanted[64];
    std::snprintf(wanted, sizeof wanted, "%02x:%02x:%llu", major(device), minor(device), identity.inode);
    long holder = 0;
    char line[256];
    // "1: FLOCK  ADVISORY  WRITE 1234 08:01:5678 0 EOF"; a waiter's line has "->" after its number.
    while (holder == 0 && std::fgets(line, sizeof line, locks)) {
        char number[16], kind[16], advisory[16], mode[16], file[64];
        long pid = 0;
        if (std::sscanf(line, "%15s %15s %15s %15s %ld %63s", number, kind, advisory, mode, &pid, file) == 6 &&
            std::string(kind) == "FLOCK" && std::string(file) == wanted)
            holder = pid;
    }
    std::fclose(locks);
    return holder;
}

bool Identify(int fd, FolderLock::Identity& identity)
{
    struct stat held {};
    if (::fstat(fd, &held) != 0)
        return false;
    identity = {static_cast<unsigned long long>(held.st_dev), static_cast<unsigned long long>(held.st_ino)};
    return true;
}

// Whether the name still names the file this run has open.
bool StillNamed(const std::string& path, const FolderLock::Identity& identity)
{
    FileIdentity named;
    return IdentityAt(path, named) && named == identity;
}
}  // namespace

FolderLock::~FolderLock() { Close(); }

void FolderLock::Close(bool waitForOthers)
{
    const std::lock_guard guard(m_mutex);
    m_holders = 0;
    if (m_fd < 0)
        return;
    // Removed only while held and still the one under the name: a run that
    // opened it meanwhile finds it gone and makes a fresh one.
    if (::flock(m_fd, waitForOthers ? LOCK_EX : LOCK_EX | LOCK_NB) == 0 && StillNamed(m_strPath, m_identity))
        ::unlink(m_strPath.c_str());
    ::close(std::exchange(m_fd, -1));
}

void FolderLock::RemoveIfLeft()
{
    const std::lock_guard guard(m_mutex);
    if (m_fd >= 0)
        return;
    const int fd = ::open(m_strPath.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat opened {};
    Identity identity;
    if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && Identify(fd, identity) &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 && StillNamed(m_strPath, identity))
        ::unlink(m_strPath.c_str());
    ::close(fd);
}

bool FolderLock::Lock(std::error_code& error)
{
    const std::lock_guard guard(m_mutex);
    if (m_holders > 0) {
        ++m_holders;
        return true;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (m_fd < 0) {
            // flock needs no right to write: another user's run into a shared folder can take it too.
            // Never blocking: a FIFO under the name is refused, not waited for.
            m_fd = ::open(m_strPath.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
            struct stat opened {};
            if (m_fd >= 0 && (::fstat(m_fd, &opened) != 0 || !S_ISREG(opened.st_mode))) {
                ::close(m_fd);
                m_fd = -1;
                errno = ENOLCK;
                break;
            }
            if (m_fd >= 0 && !Identify(m_fd, m_identity)) {
                ::close(m_fd);
                m_fd = -1;
            }
        }
        if (m_fd < 0)
            break;
        // A stop ends the wait, on whichever thread waits: another run may
        // hold the folder for long.
        if (StopRequestSignal() != 0) {
            errno = EINTR;
            break;
        }
        int locked = ::flock(m_fd, LOCK_EX | LOCK_NB);
        if (locked != 0 && errno == EWOULDBLOCK) {
            // Another run holds the folder: after a second of waiting, this run says so once.
            const auto sayAt = std::chrono::steady_clock::now() + std::chrono::seconds(1);
            while (locked != 0 && errno == EWOULDBLOCK && StopRequestSignal() == 0 &&
                   std::chrono::steady_clock::now() < sayAt) {
                ::usleep(10000);
                locked = ::flock(m_fd, LOCK_EX | LOCK_NB);
            }
            if (locked != 0 && errno == EWOULDBLOCK && StopRequestSignal() == 0) {
                Notice(LockHolder(m_identity));
                const StopInterruptsThisThread interrupts;
                locked = ::flock(m_fd, LOCK_EX);
            } else if (locked != 0 && StopRequestSignal() != 0) {
                errno = EINTR;
            }
        }
        if (locked != 0)
            break;
        if (StillNamed(m_strPath, m_identity)) {
            ++m_holders;
            return true;
        }
        // The run that held it removed it when it ended.
        ::close(m_fd);
        m_fd = -1;
    }
    error = LastLibraryError();
    return false;
}

void FolderLock::Unlock()
{
    const std::lock_guard guard(m_mutex);
    if (m_holders == 0 || --m_holders > 0)
        return;
    if (m_fd >= 0)
        ::flock(m_fd, LOCK_UN);
}

#endif

void FolderLock::Notice(long holder)
{
    if (m_bNoticeGiven || !m_notice)
        return;
    m_bNoticeGiven = true;
    m_notice(m_strPath, holder);
}

std::string LockFileInTheWay(const std::string& folder)
{
    switch (EntryKindAt(WithTrailingSeparator(folder) + kLockFileName)) {
    case EntryKind::Directory: return "a folder";
    case EntryKind::Symlink: return "a symbolic link";
    case EntryKind::Other: return "a FIFO or another special file";
    default: return {};
    }
}

#ifndef _WIN32

namespace {
std::FILE* StreamOf(int fd)
{
    if (fd < 0)
        return nullptr;
    std::FILE* file = ::fdopen(fd, "w+b");
    if (!file)
        ::close(fd);
    return file;
}
}  // namespace

std::FILE* CreateNewFile(const std::string& path)
{
    return StreamOf(::open(path.c_str(), O_CREAT | O_EXCL | O_NOFOLLOW | O_RDWR | O_CLOEXEC, 0666));
}

std::FILE* CreateUnnamedFile(const std::string& folder)
{
#ifdef O_TMPFILE
    // An unnamed file can only be named through /proc; without it (a chroot,
    // a minimal container) the caller writes under a temporary name instead.
    static const bool canName = ::access("/proc/self/fd", X_OK) == 0;
    if (!canName)
        return nullptr;
    return StreamOf(::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666));
#else
    (void)folder;
    return nullptr;
#endif
}

PlaceOutcome NameExclusive(std::FILE* file, const std::string& to)
{
    // linkat fails when the name exists; through /proc it needs no privilege.
    const std::string self = "/proc/self/fd/" + std::to_string(::fileno(file));
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, to.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return PlaceOutcome::Placed;
    return errno == EEXIST ? PlaceOutcome::Exists : PlaceOutcome::Failed;
}

bool ExchangeNames(const std::string& a, const std::string& b)
{
#ifdef RENAME_EXCHANGE
    return ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0;
#else
    (void)a;
    (void)b;
    return false;
#endif
}

PlaceOutcome MoveExclusive(const std::string& from, const std::string& to)
{
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return PlaceOutcome::Placed;
    if (errno == EEXIST)
        return PlaceOutcome::Exists;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return PlaceOutcome::Failed;
#endif
    // Where the file system cannot rename exclusively: a hard link fails when
    // the name exists, and the temporary name is then dropped.
    if (::link(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str());
        return PlaceOutcome::Placed;
    }
    return errno == EEXIST ? PlaceOutcome::Exists : PlaceOutcome::Failed;
}

#endif

#ifdef _WIN32
// The C runtime's mkdir would leave only errno's words ("No such file or directory").
std::error_code CreateFolders(const std::string& folder)
{
    const std::filesystem::path path = PathFromUtf8(folder);
    std::filesystem::path made = path.root_path();
    for (const std::filesystem::path& part : path.relative_path()) {
        made /= part;
        if (part.empty() || part == "." || part == "..")
            continue;
        if (::CreateDirectoryW(made.c_str(), nullptr))
            continue;
        const DWORD code = ::GetLastError();
        const DWORD attributes = ::GetFileAttributesW(made.c_str());
        if (code == ERROR_ALREADY_EXISTS && attributes != INVALID_FILE_ATTRIBUTES &&
            (attributes & FILE_ATTRIBUTE_DIRECTORY))
            continue;
        return {static_cast<int>(code), std::system_category()};
    }
    return {};
}
#else
std::error_code CreateFolders(const std::string& folder)
{
    std::error_code error;
    std::filesystem::create_directories(PathFromUtf8(folder), error);
    return error;
}
#endif

}  // namespace tolvane::platform
