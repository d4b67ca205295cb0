#include "database/DriverDiagnostic.h"

#include <utility>

namespace tolvane {

std::string DriverDiagnostic::ToString() const
{
    if (Empty())
        return {};
    return "[" + sqlState + "] (" + std::to_string(nativeError) + ") " + message;
}

std::string WithoutSecret(std::string text, const std::string& secret, const std::string& mask)
{
    if (secret.empty())
        return text;
    for (std::size_t at = text.find(secret); at != std::string::npos;
         at = text.find(secret, at + mask.size()))
        text.replace(at, secret.size(), mask);
    return text;
}

DriverDiagnostic WithSecretsMasked(DriverDiagnostic diagnostic,
                                   std::initializer_list<std::string> secrets,
                                   const std::string& mask)
{
    for (const std::string& secret : secrets) {
        diagnostic.message = WithoutSecret(std::move(diagnostic.message), secret, mask);
        diagnostic.sqlState = WithoutSecret(std::move(diagnostic.sqlState), secret, mask);
    }
    return diagnostic;
}

}  // namespace tolvane
