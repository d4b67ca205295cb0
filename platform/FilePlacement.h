#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

namespace tolvane {

// Which file a name or an open file is: its device and inode (Windows: none).
struct FileIdentity {
    unsigned long long device = 0;
    unsigned long long inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

// What a path names, a symlink not followed.
enum class EntryKind { None, Regular, Symlink, Directory, Other };
EntryKind EntryKindAt(const std::string& path);

// How a finished file is put in place.
enum class Placement {
    Exclusive,  // only where nothing of that name exists, checked at the moment of the move
    Replace,    // over a file or a symlink itself (never its target)
};

enum class PlaceOutcome {
    Placed,
    Exists,    // Exclusive, and something of that name is there
    NotAFile,  // a folder or another entry that is neither a file nor a symlink is in the way
    Failed,    // the temporary file could not be written, closed or moved
};

class PreviousFile;

// A file written under a temporary name (or none, where the system allows)
// in its destination folder and moved into place with one rename or link when
// complete, so the destination holds either what was there before or the
// whole new file, never part of one. What is not put in place is removed.
class PendingFile {
public:
    PendingFile() = default;
    ~PendingFile() { Discard(); }
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    // False when the temporary file cannot be created.
    bool Open(const std::string& path);
    bool IsOpen() const { return m_pFile != nullptr; }
    const std::string& Path() const { return m_strPath; }
    // Which file it is, while it is open; false where the system cannot tell.
    bool Identify(FileIdentity& identity) const;
    void Write(std::string_view bytes);
    bool WriteFailed() const { return m_bFailed; }
    // Sends every byte to the file, so that placing it can fail only at the
    // rename or link; false when a write failed.
    bool Finish();
    // Finish, and the temporary name a replacing placement moves from, so
    // that placing is one step.
    bool Prepare(Placement placement);
    // Closes the temporary file and puts it in place; on any outcome but
    // Placed the destination is as it was and the temporary file is gone.
    // With `previous`, what the path held is kept there until the caller
    // restores or forgets it.
    PlaceOutcome Commit(Placement placement, PreviousFile* previous = nullptr);
    void Discard();
    // Why the last step failed: the system's error.
    std::error_code Error() const { return m_error; }

private:
    PlaceOutcome PlaceUnnamed(Placement placement);
    PlaceOutcome PlaceNamed(Placement placement);
    PlaceOutcome Fail(std::error_code error);

    std::FILE* m_pFile = nullptr;
    bool m_bUnnamed = false;  // no name until placed (else m_strTemporary)
    std::string m_strPath;
    std::string m_strTemporary;
    bool m_bFailed = false;
    std::error_code m_error;
    PreviousFile* m_pPrevious = nullptr;  // during Commit
};

// What a path held before a file of a group was placed there, so that the
// group can be put back when a later file of it cannot be placed.
class PreviousFile {
public:
    PreviousFile() = default;
    ~PreviousFile() { Forget(); }
    PreviousFile(const PreviousFile&) = delete;
    PreviousFile& operator=(const PreviousFile&) = delete;

    // Keeps the file or symlink at `path` that the placement would replace
    // (nothing, if there is none) under a temporary name beside it; false,
    // with the reason, when it cannot.
    bool Keep(const std::string& path, Placement placement, std::error_code& error);
    // The path's old entry now has the name `kept` (the names were exchanged).
    void Adopt(const std::string& path, std::string kept);
    // Puts back what was kept; with nothing kept, removes the file at the path.
    void Restore();
    // The group is in place: the kept copy goes.
    void Forget();
    // For a file that is never put back: kept only when that costs no extra
    // step (an exchange of names), so its old bytes go after the group.
    void OnlyInOneStep() { m_bOneStepOnly = true; }
    bool IsOneStepOnly() const { return m_bOneStepOnly; }

private:
    bool m_bOneStepOnly = false;
    std::string m_strPath;
    std::string m_strKept;
    bool m_bKeeping = false;
};

// One file of a group placed together.
struct GroupFile {
    PendingFile* file;
    Placement placement;
};

struct GroupOutcome {
    PlaceOutcome outcome = PlaceOutcome::Placed;
    std::size_t failed = 0;  // the file that could not be placed
    std::error_code error;
};

// Places the finished files in order, all or none: when one cannot be
// placed, those placed before it are put back as they were (their previous
// bytes, or no file). Groups placed into one folder by other threads or other
// runs holding `lock` never interleave with this one.
namespace platform {
class FolderLock;
}
GroupOutcome PlaceTogether(const GroupFile* files, std::size_t count, platform::FolderLock& lock);

// A new file of a fresh name in `folder` (empty: the current one), ending in
// `suffix`, opened for reading and writing; its path goes to `path`.
// Nullptr on failure.
std::FILE* CreateTemporaryFile(const std::string& folder, std::string& path, const char* suffix = ".tmp");

// The prefix of every temporary name, so that one left behind by a killed
// run is recognisable.
inline constexpr const char* kTemporaryPrefix = ".tolvane-";

}  // namespace tolvane
