#include "platform/FilePlacement.h"

#include "platform/PlacementRecord.h"
#include "platform/PlatformFiles.h"
#include "platform/FileNames.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <random>
#include <utility>

namespace tolvane {

namespace fs = std::filesystem;

namespace {

// Names differ between threads and between runs started at the same moment.
std::string FreshName(const char* suffix = ".tmp")
{
    static const std::uint64_t seed = [] {
        std::random_device device;
        return (static_cast<std::uint64_t>(device()) << 32) ^ device();
    }();
    static std::atomic<std::uint64_t> counter{0};
    std::uint64_t value = seed + 0x9E3779B97F4A7C15ull * ++counter;
    value ^= value >> 29;
    static const char kDigits[] = "0123456789abcdef";
    std::string name = kTemporaryPrefix;
    for (int i = 0; i < 12; ++i, value >>= 4)
        name += kDigits[value & 0xF];
    return name + suffix;
}

}  // namespace

EntryKind EntryKindAt(const std::string& path)
{
    if (path.empty())
        return EntryKind::None;
    std::error_code error;
    switch (fs::symlink_status(PathFromUtf8(path), error).type()) {
    case fs::file_type::not_found:
    case fs::file_type::none: return EntryKind::None;
    case fs::file_type::regular: return EntryKind::Regular;
    case fs::file_type::symlink: return EntryKind::Symlink;
    case fs::file_type::directory: return EntryKind::Directory;
    default: return EntryKind::Other;
    }
}

std::FILE* CreateTemporaryFile(const std::string& folder, std::string& path, const char* suffix)
{
    const std::string prefix = WithTrailingSeparator(folder);
    for (int attempt = 0; attempt < 16; ++attempt) {
        path = prefix + FreshName(suffix);
        if (std::FILE* file = platform::CreateNewFile(path))
            return file;
        if (errno != EEXIST)
            break;
    }
    path.clear();
    return nullptr;
}

bool PendingFile::Open(const std::string& path)
{
    Discard();
    m_strPath = path;
    m_bFailed = false;
    m_error.clear();
    m_pFile = platform::CreateUnnamedFile(FolderPart(path));
    m_bUnnamed = m_pFile != nullptr;
    if (!m_pFile)
        m_pFile = CreateTemporaryFile(FolderPart(path), m_strTemporary);
    if (!m_pFile)
        m_error = platform::LastLibraryError();
    return m_pFile != nullptr;
}

bool PendingFile::Identify(FileIdentity& identity) const
{
    return m_pFile && platform::IdentityOf(m_pFile, identity);
}

void PendingFile::Write(std::string_view bytes)
{
    if (!m_pFile || m_bFailed || bytes.empty())
        return;
    if (std::fwrite(bytes.data(), 1, bytes.size(), m_pFile) != bytes.size()) {
        m_bFailed = true;
        m_error = platform::LastLibraryError();
    }
}

bool PendingFile::Finish()
{
    if (!m_pFile || m_bFailed)
        return false;
    if (std::fflush(m_pFile) != 0) {
        m_bFailed = true;
        m_error = platform::LastLibraryError();
    }
    return !m_bFailed;
}

PlaceOutcome PendingFile::Fail(std::error_code error)
{
    m_error = error;
    return PlaceOutcome::Failed;
}

PlaceOutcome PendingFile::Commit(Placement placement, PreviousFile* previous)
{
    if (!m_pFile)
        return PlaceOutcome::Failed;
    m_pPrevious = previous;
    if (previous && placement == Placement::Exclusive) {
        std::error_code none;
        previous->Keep(m_strPath, placement, none);
    }
    const PlaceOutcome outcome = m_bUnnamed ? PlaceUnnamed(placement) : PlaceNamed(placement);
    m_pPrevious = nullptr;
    Discard();
    return outcome;
}

PlaceOutcome PendingFile::PlaceUnnamed(Placement placement)
{
    if (!Finish())
        return PlaceOutcome::Failed;
    if (placement == Placement::Exclusive) {
        const PlaceOutcome outcome = platform::NameExclusive(m_pFile, m_strPath);
        if (outcome != PlaceOutcome::Placed)
            return outcome == PlaceOutcome::Failed ? Fail(platform::LastLibraryError()) : outcome;
        if (std::fclose(std::exchange(m_pFile, nullptr)) != 0) {
            // The bytes may not all have reached the file: it is not left under the name.
            const std::error_code reason = platform::LastLibraryError();
            std::error_code ignored;
            fs::remove(PathFromUtf8(m_strPath), ignored);
            return Fail(reason);
        }
        return PlaceOutcome::Placed;
    }
    // Replacing takes a name first, then the rename.
    return Prepare(placement) ? PlaceNamed(placement) : PlaceOutcome::Failed;
}

bool PendingFile::Prepare(Placement placement)
{
    if (!Finish())
        return false;
    if (!m_bUnnamed || placement != Placement::Replace)
        return true;
    for (int attempt = 0; attempt < 16 && m_strTemporary.empty(); ++attempt) {
        const std::string name = FolderPart(m_strPath) + FreshName();
        const PlaceOutcome named = platform::NameExclusive(m_pFile, name);
        if (named == PlaceOutcome::Placed)
            m_strTemporary = name;
        else if (named != PlaceOutcome::Exists)
            return Fail(platform::LastLibraryError()), false;
    }
    if (m_strTemporary.empty())
        m_error = std::make_error_code(std::errc::file_exists);
    return !m_strTemporary.empty();
}

PlaceOutcome PendingFile::PlaceNamed(Placement placement)
{
    if (!Finish())
        return PlaceOutcome::Failed;
    if (std::fclose(std::exchange(m_pFile, nullptr)) != 0)
        return Fail(platform::LastLibraryError());

    PlaceOutcome outcome = PlaceOutcome::Failed;
    if (placement == Placement::Exclusive) {
        outcome = platform::MoveExclusive(m_strTemporary, m_strPath);
        if (outcome == PlaceOutcome::Failed)
            m_error = platform::LastSystemError();
    } else if (const EntryKind there = EntryKindAt(m_strPath);
               there == EntryKind::Directory || there == EntryKind::Other) {
        outcome = PlaceOutcome::NotAFile;
    } else if (m_pPrevious && there != EntryKind::None &&
               platform::ExchangeNames(m_strTemporary, m_strPath)) {
        // One step that places the file and keeps the old one under the temporary name.
        m_pPrevious->Adopt(m_strPath, std::exchange(m_strTemporary, {}));
        return PlaceOutcome::Placed;
    } else if (std::error_code kept;
               m_pPrevious && !m_pPrevious->IsOneStepOnly() && !m_pPrevious->Keep(m_strPath, placement, kept)) {
        outcome = Fail(kept);
    } else {
        // rename replaces a file or a symlink itself; it refuses a folder.
        std::error_code error;
        fs::rename(PathFromUtf8(m_strTemporary), PathFromUtf8(m_strPath), error);
        if (!error)
            outcome = PlaceOutcome::Placed;
        else if (const EntryKind now = EntryKindAt(m_strPath); now == EntryKind::Directory || now == EntryKind::Other)
            outcome = PlaceOutcome::NotAFile;
        else
            m_error = error;
    }
    if (outcome == PlaceOutcome::Placed)
        m_strTemporary.clear();
    return outcome;
}

void PendingFile::Discard()
{
    if (m_pFile) {
        std::fclose(m_pFile);
        m_pFile = nullptr;
    }
    if (!m_strTemporary.empty()) {
        std::error_code ignored;
        fs::remove(PathFromUtf8(m_strTemporary), ignored);
        m_strTemporary.clear();
    }
}

bool PreviousFile::Keep(const std::string& path, Placement placement, std::error_code& error)
{
    Forget();
    m_strPath = path;
    m_bKeeping = true;
    // An exclusive placement replaces nothing.
    const EntryKind there = placement == Placement::Exclusive ? EntryKind::None : EntryKindAt(path);
    if (there != EntryKind::Regular && there != EntryKind::Symlink)
        return true;
    // A second name for the file (or the symlink itself) keeps its bytes
    // where the rename over it would drop them; a copy where links are not
    // offered.
    const fs::path native = PathFromUtf8(path);
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::string kept = FolderPart(path) + FreshName();
        const fs::path keptNative = PathFromUtf8(kept);
        error.clear();
        fs::create_hard_link(native, keptNative, error);
        if (error && error != std::errc::file_exists) {
            error.clear();
            if (there == EntryKind::Symlink)
                fs::copy_symlink(native, keptNative, error);
            else
                fs::copy_file(native, keptNative, error);
        }
        if (!error) {
            m_strKept = kept;
            return true;
        }
        if (error != std::errc::file_exists)
            break;
    }
    m_bKeeping = false;
    return false;
}

void PreviousFile::Adopt(const std::string& path, std::string kept)
{
    Forget();
    m_strPath = path;
    m_strKept = std::move(kept);
    m_bKeeping = true;
}

void PreviousFile::Restore()
{
    if (!m_bKeeping)
        return;
    std::error_code ignored;
    if (m_strKept.empty())
        fs::remove(PathFromUtf8(m_strPath), ignored);
    else
        fs::rename(PathFromUtf8(m_strKept), PathFromUtf8(m_strPath), ignored);
    m_strKept.clear();
    m_bKeeping = false;
}

void PreviousFile::Forget()
{
    if (!m_strKept.empty()) {
        std::error_code ignored;
        fs::remove(PathFromUtf8(m_strKept), ignored);
        m_strKept.clear();
    }
    m_bKeeping = false;
}

GroupOutcome PlaceTogether(const GroupFile* files, std::size_t count, platform::FolderLock& lock)
{
    GroupOutcome result;
    if (count == 0)
        return result;
    for (std::size_t i = 0; i < count; ++i) {
        // Every byte is out before the folder is locked: a write that fails
        // (a full disk) needs nothing put back.
        if (!files[i].file->Prepare(files[i].placement)) {
            result = {PlaceOutcome::Failed, i, files[i].file->Error()};
            return result;
        }
    }
    std::error_code error;
    if (!lock.Lock(error))
        return {PlaceOutcome::Failed, 0, error};
    // A group that replaces files is recorded first: a run killed before it
    // is whole leaves the record, and the next run puts the group back.
    PlacementRecord record;
    const bool replaces = std::any_of(files, files + count, [](const GroupFile& f) { return f.placement == Placement::Replace; });
    if (count > 1 && replaces && !record.Write(files, count)) {
        const std::error_code reason = platform::LastLibraryError();
        lock.Unlock();
        for (std::size_t i = 0; i < count; ++i)
            files[i].file->Discard();
        return {PlaceOutcome::Failed, 0, reason};
    }
    std::unique_ptr<PreviousFile[]> previous(new PreviousFile[count]);
    previous[count - 1].OnlyInOneStep();
    std::size_t placed = 0;
    for (; placed < count; ++placed) {
        PendingFile& file = *files[placed].file;
        // The last file is never put back, but what it replaces is also
        // dropped once the folder is unlocked.
        const PlaceOutcome outcome = file.Commit(files[placed].placement, &previous[placed]);
        if (outcome != PlaceOutcome::Placed) {
            result = {outcome, placed, file.Error()};
            break;
        }
    }
    if (placed < count) {
        for (std::size_t i = placed; i-- > 0;)
            previous[i].Restore();
        for (std::size_t i = placed; i < count; ++i)
            files[i].file->Discard();
    }
    record.Remove();
    lock.Unlock();
    // Dropping the old bytes costs the file system most: it need not hold the folder.
    for (std::size_t i = 0; i < count; ++i)
        previous[i].Forget();
    return result;
}

}  // namespace tolvane
