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

// After a connection by server name failed: when encryption was not
// optional and the driver could not connect (not a refused login), whether
// the server cannot encrypt, or else which option would accept its
// certificate and the risk; empty when nothing can be said (the server could
// not be asked).
std::string EncryptionFailureAdvice(const ServerTarget& target, const std::string& sqlState);

// The PRELOGIN answer's ENCRYPTION value, or nothing when `reply` is not a
// whole PRELOGIN answer.
std::optional<int> PreloginEncryption(const std::string& reply);
// The TCP port of SQL Server Browser's answer about one instance.
std::optional<int> BrowserPort(const std::string& reply);

}  // namespace tolvane
