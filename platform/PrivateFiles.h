#pragma once

// Files only the user who runs the program may read, for settings a driver
// reads from a file, and the environment variable that points a driver at one.

#include <optional>
#include <string>

namespace tolvane::platform {

// A new folder of its own under the system's temporary folder, readable by
// its owner only; removed with its files when the program ends normally.
std::optional<std::string> MakePrivateFolder(const std::string& prefix);

// Writes `content` to `path`, readable and writable by its owner only,
// replacing a file of that name in one step (a reader sees the old file or
// the new one, never a part). False when it could not be written.
bool WritePrivateFile(const std::string& path, const std::string& content);

// Sets a variable of the program's environment (UTF-8 name and value).
void SetEnvironmentValue(const std::string& name, const std::string& value);

}  // namespace tolvane::platform
