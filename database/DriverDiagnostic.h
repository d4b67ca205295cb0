#pragma once

#include <initializer_list>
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

// The text with every occurrence of a non-empty secret replaced by the mask.
std::string WithoutSecret(std::string text, const std::string& secret,
                          const std::string& mask = kPasswordMask);

// The diagnostic with every occurrence of each secret replaced by the mask;
// empty secrets are left alone.
DriverDiagnostic WithSecretsMasked(DriverDiagnostic diagnostic,
                                   std::initializer_list<std::string> secrets,
                                   const std::string& mask);

}  // namespace tolvane
