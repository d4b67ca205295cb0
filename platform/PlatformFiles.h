#pragma once

// The file operations the standard library does not offer; the one place
// with platform calls.

#include "platform/FilePlacement.h"

#include <cstdio>
#include <string>

namespace tolvane::platform {

// Creates the file only if nothing of that name exists (a symlink is not
// followed) and opens it for reading and writing; nullptr with errno set
// (EEXIST when the name is taken) on failure.
std::FILE* CreateNewFile(const std::string& path);

// Moves `from` to `to` only if nothing of the name `to` exists at that moment.
PlaceOutcome MoveExclusive(const std::string& from, const std::string& to);

// A file without a name in `folder` (empty: the current one), opened for
// reading and writing, where the system offers one; nullptr otherwise.
// Nothing of it is left if the program ends before it is named.
std::FILE* CreateUnnamedFile(const std::string& folder);

// Gives the unnamed file the name `to`, only if nothing of that name exists.
PlaceOutcome NameExclusive(std::FILE* file, const std::string& to);

}  // namespace tolvane::platform
