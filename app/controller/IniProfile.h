#pragma once

#include "generator/settings/Profile.h"

#include <filesystem>
#include <string>

namespace tolvane {

// The profile as one section of a key=value file (see ProfileText). Each
// read looks at the file as it is; each write changes that one line and
// replaces the file whole, so that a crash while saving leaves either the
// old file or the new one, and lines written by others meanwhile stay.
class IniProfile : public Profile {
public:
    IniProfile(std::filesystem::path file, std::string section);

    std::string GetProfileString(const std::string& key, const std::string& fallback) override;
    int GetProfileInt(const std::string& key, int fallback) override;
    // A failure to write is not reported, as with the platform's profile.
    void WriteProfileString(const std::string& key, const std::string& value) override;
    void WriteProfileInt(const std::string& key, int value) override;

    const std::filesystem::path& File() const { return m_file; }
    const std::string& Section() const { return m_section; }

private:
    std::filesystem::path m_file;
    std::string m_section;
};

// Replaces `file` whole with the bytes (see PendingFile), keeping its
// permissions; false, with `file` untouched, when any step fails.
bool ReplaceFileWhole(const std::filesystem::path& file, const std::string& bytes);

}  // namespace tolvane
