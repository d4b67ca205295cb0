#pragma once

#include <string>

namespace tolvane {

// The driver's last diagnostic record, kept so callers can say why
// something failed. Never holds the password.
struct DriverDiagnostic {
    std::string sqlState;
    long nativeError = 0;
    std::string message;
    bool Empty() const { return sqlState.empty() && message.empty(); }
    // "[SQLSTATE] (native) message", or empty.
    std::string ToString() const;
};

// Shown in place of a password, whatever it is.
inline constexpr const char* kPasswordMask = "*****";

// The diagnostic with every occurrence of a text the program built and
// gave the driver (such as the password attribute of a connection
// string) replaced by the same text built with the mask. The driver's own
// words are left alone: they may hold the password's letters by chance.
DriverDiagnostic WithBuiltTextMasked(DriverDiagnostic diagnostic, const std::string& built,
                                     const std::string& masked);

}  // namespace tolvane
