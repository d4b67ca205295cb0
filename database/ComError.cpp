#include "database/ComError.h"

#include <cstdint>
#include <cstdio>
#include <utility>

namespace tolvane {
namespace {

// Our stand-in for the system's message table: the statuses this layer
// raises itself, worded as the system words them (line end included).
std::string BuiltInSystemText(HRESULT status)
{
    switch (status) {
    case kE_FAIL: return "Unspecified error\r\n";
    case kE_POINTER: return "Invalid pointer\r\n";
    case kE_OUTOFMEMORY:
        return "Not enough memory resources are available to complete this operation.\r\n";
    case kE_INVALIDARG: return "The parameter is incorrect.\r\n";
    case kE_NOTIMPL: return "Not implemented\r\n";
    case kE_UNEXPECTED: return "Catastrophic failure\r\n";
    default: return {};
    }
}

SystemTextSource& CurrentSource()
{
    static SystemTextSource source;
    return source;
}

std::string SystemText(HRESULT status)
{
    const SystemTextSource& source = CurrentSource();
    return source ? source(status) : BuiltInSystemText(status);
}

}  // namespace

ComError::ComError(HRESULT status) : std::runtime_error(ComErrorText(status)), m_status(status) {}

std::string ComError::ErrorMessage() const { return ComErrorText(m_status); }

void SetSystemTextSource(SystemTextSource source) { CurrentSource() = std::move(source); }

std::string ComErrorText(HRESULT status)
{
    std::string text = SystemText(status);
    if (!text.empty()) {
        // One line end at most; a lone carriage return stays.
        if (text.size() > 1 && text.back() == '\n') {
            text.pop_back();
            if (!text.empty() && text.back() == '\r')
                text.pop_back();
        }
        return text;
    }

    const auto code = static_cast<std::uint32_t>(status);
    char buffer[32];
    if (code >= 0x80040200u && code <= 0x8004FFFFu && code != 0x80040200u)
        std::snprintf(buffer, sizeof buffer, "IDispatch error #%d",
                      static_cast<int>(code - 0x80040200u));
    else
        std::snprintf(buffer, sizeof buffer, "Unknown error 0x%0lX",
                      static_cast<unsigned long>(code));
    return buffer;
}

}  // namespace tolvane
