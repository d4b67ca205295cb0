#pragma once

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tolvane {

// Every text of the core is UTF-8, file names included. Windows would read a
// narrow name in the ANSI code page; these build the path from UTF-8 instead.
std::filesystem::path PathFromUtf8(std::string_view name);
std::string Utf8FromPath(const std::filesystem::path& path);

// std::fopen with a UTF-8 file name.
std::FILE* OpenFile(const std::string& name, const char* mode);

// Whether a name ends in a folder separator of this platform (on Windows
// also a bare drive, "X:").
bool EndsInSeparator(std::string_view folder);

// The folder with one separator at its end, unless it is empty (the current
// folder): the one the user wrote, so that printed paths keep it.
std::string WithTrailingSeparator(const std::string& folder);

// The folder part of a name as written, up to and with its last separator
// ("" for a bare file name).
std::string FolderPart(std::string_view path);

// A file name as this platform's file system compares names: on Windows
// without regard to letter case (as NTFS folds UTF-16 letters), elsewhere
// byte for byte. Two names with one key name the same file.
std::string FileNameKey(std::string_view name);

// Why an output folder cannot be used as written, or nothing. Windows drops
// blanks and dots at the end of each part of a path, so "src\db " would
// become "src\db"; elsewhere every name is kept as it is.
std::optional<std::string> FolderNameRefusal(std::string_view folder);
// The Windows rule itself, on every platform.
std::optional<std::string> WindowsFolderNameRefusal(std::string_view folder);

}  // namespace tolvane
