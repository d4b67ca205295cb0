#pragma once

#include <cstdio>
#include <filesystem>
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

}  // namespace tolvane
