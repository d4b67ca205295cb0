#include "database/DriverDiagnostic.h"

namespace tolvane {

std::string DriverDiagnostic::ToString() const
{
    if (Empty())
        return {};
    return "[" + sqlState + "] (" + std::to_string(nativeError) + ") " + message;
}

DriverDiagnostic WithBuiltTextMasked(DriverDiagnostic diagnostic, const std::string& built,
                                     const std::string& masked)
{
    if (built.empty())
        return diagnostic;
    std::string& text = diagnostic.message;
    for (auto at = text.find(built); at != std::string::npos; at = text.find(built, at + masked.size()))
        text.replace(at, built.size(), masked);
    return diagnostic;
}

}  // namespace tolvane
