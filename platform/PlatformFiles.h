#pragma once

// The file operations the standard library does not offer; the one place
// with platform calls.

#include "platform/FilePlacement.h"

#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <system_error>

namespace tolvane::platform {

// Creates the file only if nothing of that name exists (a symlink is not
// followed) and opens it for reading and writing; nullptr with errno set
// (EEXIST when the name is taken) on failure.
std::FILE* CreateNewFile(const std::string& path);

// Moves `from` to `to` only if nothing of the name `to` exists at that moment.
PlaceOutcome MoveExclusive(const std::string& from, const std::string& to);

// A file without a name in `folder` (empty: the current one), opened for
// reading and writing, where the system offers one; nullptr otherwise.
// Nothing of it is left if the program ends before it is named.
std::FILE* CreateUnnamedFile(const std::string& folder);

// Gives the unnamed file the name `to`, only if nothing of that name exists.
PlaceOutcome NameExclusive(std::FILE* file, const std::string& to);

// Which file the name (a symlink itself, not followed) or the open file is;
// false where there is none or the system cannot tell (Windows).
bool IdentityAt(const std::string& path, FileIdentity& identity);
bool IdentityOf(std::FILE* file, FileIdentity& identity);

// Swaps what the two names hold in one step, where the file system can;
// false otherwise (nothing changed).
bool ExchangeNames(const std::string& a, const std::string& b);

// The error of the last failed call of the C library (errno), or of the
// system's own calls (on Windows, GetLastError).
std::error_code LastLibraryError();
std::error_code LastSystemError();

// The system's text for an error ("No space left on device").
std::string ReasonText(const std::error_code& error);

// Creates the folder and the missing folders above it; the error is the
// system's own (on Windows GetLastError's, which ReasonText words as
// Windows does), none when the folder exists.
std::error_code CreateFolders(const std::string& folder);

// The errors after which no later file will fit either: a full disk or
// quota, a file size limit, a read-only file system.
bool IsOutOfRoom(const std::error_code& error);

// Serialises the placing of groups of files into one folder between runs:
// a lock file (kLockFileName) in the folder, locked while a group is placed.
// The threads of one run place different files (a run never writes one file
// twice), so they share the lock: it is held while any of them places a
// group, and another run never places a file in the middle of one. It exists
// from the first Lock to the end of the run, when the run removes it if it
// can take it then; a run still using it makes a fresh one. A run killed
// outright may leave it, and the next run takes it over.
class FolderLock {
public:
    explicit FolderLock(std::string folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Waits for the folder; false, with the reason, when the lock file
    // cannot be made, is not a file, or the wait was interrupted by a signal.
    bool Lock(std::error_code& error);
    // Called once, on the waiting thread, when another run has held the
    // folder for a second: the lock file's path and the process id of the
    // run that holds it (0 where the system cannot tell).
    using WaitNotice = std::function<void(const std::string& lockFile, long holder)>;
    void SayWhenWaiting(WaitNotice notice) { m_notice = std::move(notice); }
    const std::string& Path() const { return m_strPath; }
    // Only after a Lock that succeeded.
    void Unlock();
    // What the end of its run does (the destructor too): the lock file goes
    // unless another run uses it. A run that ends at once does not wait
    // for another run that places files just then: that one removes it.
    void Close(bool waitForOthers = true);
    // For a run that never needed the folder: a lock file left by a killed
    // run goes all the same, when no run holds it just then (never waited for).
    void RemoveIfLeft();

    using Identity = FileIdentity;

private:
    const std::string m_strPath;
    std::mutex m_mutex;         // between the threads of this run
    std::size_t m_holders = 0;  // threads of this run that hold the lock
    WaitNotice m_notice;
    bool m_bNoticeGiven = false;
    // Says once that another run holds the folder.
    void Notice(long holder);
#ifdef _WIN32
    void* m_handle = nullptr;
#else
    int m_fd = -1;
    Identity m_identity;  // of the file m_fd holds
#endif
};

inline constexpr const char* kLockFileName = ".tolvane-lock";

// What stands in the folder under the lock file's name when it is not a
// file ("a folder", "a symbolic link", "a FIFO or another special file"),
// so that a run can refuse it before it writes anything; empty otherwise.
std::string LockFileInTheWay(const std::string& folder);

}  // namespace tolvane::platform
