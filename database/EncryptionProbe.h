#pragma once

#include "database/ServerTarget.h"

#include <optional>
#include <string>

namespace tolvane {

// After a connection with mandatory encryption failed: asks the server, as
// a client's first message does (PRELOGIN, asking for encryption), whether
// it can encrypt at all. An instance's port comes from SQL Server Browser.
// Nothing when the server could not be asked.
std::optional<bool> ServerCanEncrypt(const ServerName& name, int seconds = 10);

// The PRELOGIN answer's ENCRYPTION value, or nothing when `reply` is not a
// whole PRELOGIN answer.
std::optional<int> PreloginEncryption(const std::string& reply);
// The TCP port of SQL Server Browser's answer about one instance.
std::optional<int> BrowserPort(const std::string& reply);

}  // namespace tolvane
