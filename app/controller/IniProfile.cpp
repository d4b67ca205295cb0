#include "app/controller/IniProfile.h"

#include "app/controller/ProfileText.h"
#include "platform/FilePlacement.h"
#include "platform/FileNames.h"

#include <cstdlib>
#include <exception>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>
#include <utility>

namespace tolvane {

namespace fs = std::filesystem;

namespace {

// The file's bytes, empty when there is no file; nothing when it is
// there but cannot be read, so that a save does not drop what it holds.
std::optional<std::string> ReadBytes(const fs::path& file)
{
    try {
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            std::error_code error;
            return fs::exists(file, error) || error ? std::nullopt : std::optional<std::string>("");
        }
        std::string bytes(std::istreambuf_iterator<char>(in), {});
        if (in.bad())
            return std::nullopt;
        return bytes;
    } catch (const std::exception&) {
        return std::nullopt;  // a folder of that name, for one
    }
}

std::optional<std::string> ReadValue(const fs::path& file, const std::string& section,
                                     const std::string& key)
{
    const std::optional<std::string> bytes = ReadBytes(file);
    return bytes ? ProfileText(*bytes).Value(section, key) : std::nullopt;
}

}  // namespace

bool ReplaceFileWhole(const fs::path& file, const std::string& bytes)
{
    std::error_code error;
    if (file.has_parent_path())
        fs::create_directories(file.parent_path(), error);
    const fs::file_status old = fs::status(file, error);
    PendingFile pending;
    if (!pending.Open(Utf8FromPath(file)))
        return false;
    pending.Write(bytes);
    if (pending.Commit(Placement::Replace) != PlaceOutcome::Placed)
        return false;
    // The new file is readable by whom the old one was, no more.
    if (fs::exists(old))
        fs::permissions(file, old.permissions(), error);
    return true;
}

IniProfile::IniProfile(fs::path file, std::string section)
    : m_file(std::move(file)), m_section(std::move(section))
{
}

std::string IniProfile::GetProfileString(const std::string& key, const std::string& fallback)
{
    return ReadValue(m_file, m_section, key).value_or(fallback);
}

int IniProfile::GetProfileInt(const std::string& key, int fallback)
{
    const std::optional<std::string> value = ReadValue(m_file, m_section, key);
    if (!value)
        return fallback;
    // Leading digits count, as the platform's profile reader takes them;
    // a value that is no number gives 0.
    return static_cast<int>(std::strtol(value->c_str(), nullptr, 10));
}

void IniProfile::WriteProfileString(const std::string& key, const std::string& value)
{
    const std::optional<std::string> bytes = ReadBytes(m_file);
    if (!bytes)
        return;
    ProfileText text(*bytes);
    // A value saved as it stands leaves the file untouched.
    if (text.SetValue(m_section, key, value) && text.Text() != *bytes)
        ReplaceFileWhole(m_file, text.Text());
}

void IniProfile::WriteProfileInt(const std::string& key, int value)
{
    WriteProfileString(key, std::to_string(value));
}

}  // namespace tolvane
