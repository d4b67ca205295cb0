#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

namespace tolvane {

using HRESULT = std::int32_t;

inline constexpr HRESULT S_OK_ = 0;
inline constexpr HRESULT kE_FAIL = static_cast<HRESULT>(0x80004005u);
inline constexpr HRESULT kE_POINTER = static_cast<HRESULT>(0x80004003u);
inline constexpr HRESULT kE_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
inline constexpr HRESULT kE_INVALIDARG = static_cast<HRESULT>(0x80070057u);
inline constexpr HRESULT kE_NOTIMPL = static_cast<HRESULT>(0x80004001u);
inline constexpr HRESULT kE_UNEXPECTED = static_cast<HRESULT>(0x8000FFFFu);

// The failure of a database call, carrying its status.
class ComError : public std::runtime_error {
public:
    explicit ComError(HRESULT status);
    HRESULT Error() const { return m_status; }
    // The COM error text rule.
    std::string ErrorMessage() const;

private:
    HRESULT m_status;
};

// System text for a status; empty when the system has none.
using SystemTextSource = std::function<std::string(HRESULT)>;
// Replaces the source of system texts (tests inject their own); an empty
// function restores the built-in table.
void SetSystemTextSource(SystemTextSource source);

// The COM error text rule applied to a status.
std::string ComErrorText(HRESULT status);

}  // namespace tolvane
