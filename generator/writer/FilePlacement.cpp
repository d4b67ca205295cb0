#include "generator/writer/FilePlacement.h"

#include "generator/writer/PlatformFiles.h"
#include "platform/FileNames.h"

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
std::string FreshName()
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
    return name + ".tmp";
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

std::FILE* CreateTemporaryFile(const std::string& folder, std::string& path)
{
    const std::string prefix = WithTrailingSeparator(folder);
    for (int attempt = 0; attempt < 16; ++attempt) {
        path = prefix + FreshName();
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
        m_error = std::error_code(errno, std::generic_category());
    return m_pFile != nullptr;
}

void PendingFile::Write(std::string_view bytes)
{
    if (!m_pFile || m_bFailed || bytes.empty())
        return;
    if (std::fwrite(bytes.data(), 1, bytes.size(), m_pFile) != bytes.size()) {
        m_bFailed = true;
        m_error = std::error_code(errno, std::generic_category());
    }
}

PlaceOutcome PendingFile::Commit(Placement placement)
{
    if (!m_pFile)
        return PlaceOutcome::Failed;
    errno = 0;
    const PlaceOutcome outcome = m_bUnnamed ? PlaceUnnamed(placement) : PlaceNamed(placement);
    // The call that failed last set it; a write failure was kept when it came.
    if (outcome == PlaceOutcome::Failed && !m_error && errno != 0)
        m_error = std::error_code(errno, std::generic_category());
    Discard();
    return outcome;
}

PlaceOutcome PendingFile::PlaceUnnamed(Placement placement)
{
    if (std::fflush(m_pFile) != 0 || m_bFailed)
        return PlaceOutcome::Failed;
    if (placement == Placement::Exclusive) {
        const PlaceOutcome outcome = platform::NameExclusive(m_pFile, m_strPath);
        if (outcome != PlaceOutcome::Placed)
            return outcome;
        if (std::fclose(std::exchange(m_pFile, nullptr)) != 0) {
            // The bytes may not all have reached the file: it is not left under the name.
            std::error_code ignored;
            fs::remove(PathFromUtf8(m_strPath), ignored);
            return PlaceOutcome::Failed;
        }
        return PlaceOutcome::Placed;
    }
    // Replacing takes a name first, then the rename.
    for (int attempt = 0; attempt < 16 && m_strTemporary.empty(); ++attempt) {
        const std::string name = FolderPart(m_strPath) + FreshName();
        const PlaceOutcome named = platform::NameExclusive(m_pFile, name);
        if (named == PlaceOutcome::Placed)
            m_strTemporary = name;
        else if (named != PlaceOutcome::Exists)
            return PlaceOutcome::Failed;
    }
    return m_strTemporary.empty() ? PlaceOutcome::Failed : PlaceNamed(placement);
}

PlaceOutcome PendingFile::PlaceNamed(Placement placement)
{
    const bool closed = std::fclose(std::exchange(m_pFile, nullptr)) == 0;
    if (!closed || m_bFailed)
        return PlaceOutcome::Failed;

    PlaceOutcome outcome = PlaceOutcome::Failed;
    if (placement == Placement::Exclusive) {
        outcome = platform::MoveExclusive(m_strTemporary, m_strPath);
    } else if (const EntryKind there = EntryKindAt(m_strPath);
               there == EntryKind::Directory || there == EntryKind::Other) {
        outcome = PlaceOutcome::NotAFile;
    } else {
        // rename replaces a file or a symlink itself; it refuses a folder.
        std::error_code error;
        fs::rename(PathFromUtf8(m_strTemporary), PathFromUtf8(m_strPath), error);
        if (!error)
            outcome = PlaceOutcome::Placed;
        else if (const EntryKind now = EntryKindAt(m_strPath); now == EntryKind::Directory || now == EntryKind::Other)
            outcome = PlaceOutcome::NotAFile;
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

}  // namespace tolvane
