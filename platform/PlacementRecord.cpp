/*
 * Notes in a small text file which files a group is about to place, and uses that note to undo a
 * group that was left half placed. Write stores, for each file, its device and inode, those of
 * whatever its name holds at that moment, and the name. RecoverLeftovers reads this back through
 * ReadRecord and compares it with what the names hold now; a rename within a file system keeps the
 * inode, so a file is recognised under either name. Write has to run before the first placement,
 * or it would note the new files as the old ones. On Windows no record is made.
 */
#include "platform/PlacementRecord.h"

#include "platform/FileNames.h"
#include "platform/PlatformFiles.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <vector>

namespace tolvane {

namespace fs = std::filesystem;

#ifndef _WIN32
namespace {

constexpr const char* kRecordHeading = "tolvane placement record 1";
constexpr const char* kRecordEnd = "end";

// Names are written in hexadecimal: a file name may hold any byte but '/'.
std::string Hex(const std::string& bytes)
{
    // The casts below matter where char is signed: a byte such as 0xC3 would otherwise give a
    // negative index. It is written as "c3".
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (const char c : bytes) {
        hex += kDigits[static_cast<unsigned char>(c) >> 4];
        hex += kDigits[static_cast<unsigned char>(c) & 0xF];
    }
    return hex;
}

bool FromHex(const std::string& hex, std::string& bytes)
{
    if (hex.size() % 2 != 0)
        return false;
    bytes.clear();
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        // Only the lower-case digits Hex writes are taken; any other character gives -1 and the
        // whole name is refused.
        const auto digit = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1; };
        const int high = digit(hex[i]), low = digit(hex[i + 1]);
        if (high < 0 || low < 0)
            return false;
        bytes += static_cast<char>(high * 16 + low);
    }
    return true;
}

std::string FileNameOf(const std::string& path) { return Utf8FromPath(PathFromUtf8(path).filename()); }

bool StartsAndEnds(const std::string& name, const char* prefix, const char* suffix)
{
    const std::string p = prefix, s = suffix;
    // The name must be longer than both parts together, so they cannot overlap and at least one
    // character stands between them.
    return name.size() > p.size() + s.size() && name.compare(0, p.size(), p) == 0 &&
           name.compare(name.size() - s.size(), s.size(), s) == 0;
}

// One file of a group, as a record names it.
struct RecordedFile {
    std::string name;
    FileIdentity now;  // the prepared file, once placed
    // Stays false for a "-" in the record: undoing the placement then means removing the file.
    bool hadOld = false;
    FileIdentity old;  // what the name held before
};

// The files of a complete record; false for one a kill cut short (nothing was placed then).
bool ReadRecord(const std::string& path, std::vector<RecordedFile>& files)
{
    std::FILE* file = OpenFile(path, "rb");
    if (!file)
        return false;
    std::string text;
    char block[4096];
    for (std::size_t n; (n = std::fread(block, 1, sizeof block, file)) > 0;)
        text.append(block, n);
    std::fclose(file);
    std::istringstream lines(text);
    std::string line;
    if (!std::getline(lines, line) || line != kRecordHeading)
        return false;
    while (std::getline(lines, line)) {
        // Only this last line proves the record whole. Text that runs out before it falls through
        // to the false at the end, even if each line read so far was good.
        if (line == kRecordEnd)
            return !files.empty();
        std::istringstream words(line);
        RecordedFile recorded;
        std::string old, name;
        // A line such as "2049 77 2049:55 612e747874" means that a.txt becomes inode 77 and held
        // inode 55 before, both on device 2049.
        if (!(words >> recorded.now.device >> recorded.now.inode >> old))
            return false;
        if (old != "-") {
            recorded.hadOld = true;
            std::istringstream oldWords(old);
            char colon = 0;
            if (!(oldWords >> recorded.old.device >> colon >> recorded.old.inode) || colon != ':')
                return false;
        }
        // Recovery appends the name to the folder and renames or removes what is there, so a name
        // that could lead out of the folder makes the whole record invalid.
        if (!(words >> name) || !FromHex(name, recorded.name) || recorded.name.find('/') != std::string::npos ||
            recorded.name.empty() || recorded.name == "." || recorded.name == "..")
            return false;
        files.push_back(recorded);
    }
    return false;
}

}  // namespace
#endif

bool PlacementRecord::Write(const GroupFile* files, std::size_t count)
{
    Remove();
#ifdef _WIN32
    // Nothing recovers it there (see RecoverLeftovers).
    (void)files;
    (void)count;
    return true;
#else
    if (count == 0)
        return true;
    std::string text = std::string(kRecordHeading) + "\n";
    for (std::size_t i = 0; i < count; ++i) {
        // The text is built in full before the record is created, so a file that cannot be
        // identified leaves nothing to clean up.
        FileIdentity now, old;
        if (!files[i].file->Identify(now))
            return false;
        text += std::to_string(now.device) + " " + std::to_string(now.inode) + " ";
        text += platform::IdentityAt(files[i].file->Path(), old)
                    ? std::to_string(old.device) + ":" + std::to_string(old.inode)
                    : std::string("-");
        text += " " + Hex(FileNameOf(files[i].file->Path())) + "\n";
    }
    text += std::string(kRecordEnd) + "\n";
    // The record goes into the first file's folder and holds bare names, so the whole group must
    // lie in that one folder.
    std::FILE* record = CreateTemporaryFile(FolderPart(files[0].file->Path()), m_strPath, ".pair");
    if (!record)
        return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), record) == text.size();
    // fclose comes first in the condition so that the stream is closed even after a short write;
    // buffered bytes may also fail only here.
    if (std::fclose(record) != 0 || !written) {
        Remove();
        return false;
    }
    return true;
#endif
}

void PlacementRecord::Remove()
{
    if (m_strPath.empty())
        return;
    std::error_code ignored;
    fs::remove(PathFromUtf8(m_strPath), ignored);
    m_strPath.clear();
}

#ifdef _WIN32

void RecoverLeftovers(const std::string&) {}

#else

void RecoverLeftovers(const std::string& folder)
{
    const std::string prefix = WithTrailingSeparator(folder);
    std::vector<std::string> records, temporaries;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(PathFromUtf8(folder.empty() ? "." : folder), error)) {
        const std::string name = Utf8FromPath(entry.path().filename());
        const EntryKind kind = EntryKindAt(prefix + name);
        // fs::remove would delete an empty directory too, so other kinds of entry are passed over.
        if (kind != EntryKind::Regular && kind != EntryKind::Symlink)
            continue;
        if (StartsAndEnds(name, kTemporaryPrefix, ".pair"))
            records.push_back(name);
        else if (StartsAndEnds(name, kTemporaryPrefix, ".tmp"))
            temporaries.push_back(name);
    }
    if (error)
        return;
    // The kept old files, by what they are.
    std::map<std::pair<unsigned long long, unsigned long long>, std::string> kept;
    // A record knows an old file only by device and inode, not by its temporary name, so the
    // temporaries are indexed that way.
    for (const std::string& name : temporaries) {
        FileIdentity identity;
        if (platform::IdentityAt(prefix + name, identity))
            kept[{identity.device, identity.inode}] = name;
    }
    std::error_code ignored;
    for (const std::string& name : records) {
        std::vector<RecordedFile> files;
        if (ReadRecord(prefix + name, files)) {
            std::vector<bool> placed;
            std::size_t count = 0;
            for (const RecordedFile& file : files) {
                FileIdentity there;
                placed.push_back(platform::IdentityAt(prefix + file.name, there) && there.device == file.now.device &&
                                 there.inode == file.now.inode);
                count += placed.back() ? 1 : 0;
            }
            // Half placed: each file placed goes back to what its name held.
            if (count > 0 && count < files.size()) {
                for (std::size_t i = 0; i < files.size(); ++i) {
                    if (!placed[i])
                        continue;
                    const std::string path = prefix + files[i].name;
                    if (!files[i].hadOld) {
                        fs::remove(PathFromUtf8(path), ignored);
                        continue;
                    }
                    const auto found = kept.find({files[i].old.device, files[i].old.inode});
                    if (found == kept.end())
                        continue;  // its only copy is gone: the new file is better than none
                    // The rename replaces the new file in one step, so the name is never without a
                    // file.
                    fs::rename(PathFromUtf8(prefix + found->second), PathFromUtf8(path), ignored);
                    kept.erase(found);
                }
            }
        }
        // Removed only after its group was handled: if this run is killed earlier, the next one
        // finds the record and goes on with the files still placed.
        fs::remove(PathFromUtf8(prefix + name), ignored);
    }
    // Last, because the old files the records need are among these. Those put back above no longer
    // have their temporary name, so removing it does nothing.
    for (const std::string& name : temporaries)
        fs::remove(PathFromUtf8(prefix + name), ignored);
}

#endif

}  // namespace tolvane
