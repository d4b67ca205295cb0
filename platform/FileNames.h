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
// also a bare drive, "X:"), and the separator to add after a folder so that
// printed paths keep the one the user wrote.
bool EndsInSeparator(std::string_view folder);
char SeparatorFor(std::string_view folder);

}  // namespace tolvane
