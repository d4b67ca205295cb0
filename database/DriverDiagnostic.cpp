#include "database/DriverDiagnostic.h"

#include <utility>

namespace tolvane {

std::string DriverDiagnostic::ToString() const
{
    if (Empty())
        return {};
    return "[" + sqlState + "] (" + std::to_string(nativeError) + ") " + message;
}

DriverDiagnostic WithSecretsMasked(DriverDiagnostic diagnostic,
                                   std::initializer_list<std::string> secrets,
                                   const std::string& mask)
{
    for (const std::string& secret : secrets) {
        if (secret.empty())
            continue;
        for (std::string* text : {&diagnostic.message, &diagnostic.sqlState}) {
            std::string::size_type at = 0;
            while ((at = text->find(secret, at)) != std::string::npos) {
                text->replace(at, secret.size(), mask);
                at += mask.size();
            }
        }
    }
    return diagnostic;
}

}  // namespace tolvane
