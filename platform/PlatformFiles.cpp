#include "platform/PlatformFiles.h"

#include "platform/FileNames.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace tolvane::platform {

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

}  // namespace tolvane::platform
