#pragma once

#include <cstdio>
#include <string>
#include <system_error>
#include <string_view>

namespace tolvane {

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
    void Write(std::string_view bytes);
    bool WriteFailed() const { return m_bFailed; }
    // Closes the temporary file and puts it in place; on any outcome but
    // Placed the destination is as it was and the temporary file is gone.
    PlaceOutcome Commit(Placement placement);
    void Discard();
    // Why the last Open, Write or Commit failed, as the system said it.
    std::error_code Error() const { return m_error; }

private:
    PlaceOutcome PlaceUnnamed(Placement placement);
    PlaceOutcome PlaceNamed(Placement placement);

    std::FILE* m_pFile = nullptr;
    bool m_bUnnamed = false;  // no name until placed (else m_strTemporary)
    std::string m_strPath;
    std::string m_strTemporary;
    bool m_bFailed = false;
    std::error_code m_error;
};

// A new file of a fresh name in `folder` (empty: the current one), opened for
// reading and writing; its path goes to `path`. Nullptr on failure.
std::FILE* CreateTemporaryFile(const std::string& folder, std::string& path);

// The prefix of every temporary name, so that one left behind by a killed
// run is recognisable.
inline constexpr const char* kTemporaryPrefix = ".tolvane-";

}  // namespace tolvane
